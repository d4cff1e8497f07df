/*
 * Checks the sign-in, refresh, sign-out, claim and server-call behaviour of AuthService against a
 * fake server, token store and notifier, without real network traffic. A test typically puts a
 * session into the store, scripts the server's answers by path suffix, drives the service's tasks
 * on a run loop, and then compares the returned result with the stored tokens, the default
 * Authorization header, the sent requests and the notification count. These fakes belong to one
 * rig per test, and additional service instances created from that rig meet the same store, server
 * and refresh lock. Because requests and notifications accumulate within a test, the order of its
 * steps matters, and loops over cases reset the failure counter themselves.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/http/HttpRequestException.h"
#include "runtime/logging/LoggerFactory.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "shared/auth/AuthTestSupport.h"
#include "shared/services/ClaimTypes.h"
#include "shared/services/InvalidOperationException.h"
#include "shared/services/UnauthorizedAccessException.h"

namespace Velmora::Shared::Testing {
namespace {

using namespace std::chrono_literals;
using Models::Gamification::BadgeEarnedResult;
using Services::AuthService;

// The paths serve two purposes: as suffix keys for Answer, matched against the end of the request
// URI, and as the argument of RequestsTo when a test looks at what was sent.
constexpr std::string_view LoginPath = "auth/login";
constexpr std::string_view CreateAccountPath = "auth/create-account";
constexpr std::string_view DomainLoginPath = "auth/domain-login";
constexpr std::string_view RefreshPath = "auth/refresh";
constexpr std::string_view RevokePath = "auth/revoke";

// Gives each test a new run loop, rig and service, and counts the authentication failures that
// this service raises. Tests reach the fakes through rig and wait for tasks through Run.
class AuthServiceTest : public ::testing::Test {
protected:
    // Drives the loop on the calling thread until the task completes, with a limit of ten seconds
    // for tasks that get stuck. An exception held by the task comes out of this call, which is why
    // the tests can wrap Run in EXPECT_THROW.
    template <class T>
    T Run(const Runtime::Task<T>& task) {
        return loop.RunUntilComplete(task, 10s);
    }

    // Answers requests by the end of their path; anything else gets 404.
    void Answer(std::map<std::string, FakeAnswer, std::less<>> answers) {
        // The responder owns the map, so callers may pass temporaries. Suffixes are tried in the
        // map's sorted order and the first match wins, so keys should not be endings of one
        // another. A later call replaces the whole set: paths from an earlier call then get 404
        // unless they are listed again.
        rig.Server->SetResponder([answers = std::move(answers)](const SentRequest& request) {
            for (const auto& [suffix, answer] : answers) {
                if (request.Uri.ends_with(suffix)) return answer;
            }
            return FakeAnswer{404, ""};
        });
    }

    // Writes to the store only; a test that needs the default Authorization header as well has to
    // set it through the service. The write has completed on return, so the next call on the
    // service finds the session.
    void StoreSession(const std::string& accessToken, std::string refreshToken = "refresh-1",
                      std::string userId = "1001") {
        Run(rig.Store->StoreTokensAsync(
            Session(accessToken, std::move(refreshToken), std::move(userId))));
    }

    void SetUp() override {
        // Subscribed before the test body runs, so this handler comes ahead of any that a test
        // adds. It completes at once and therefore never holds up a raise.
        failureSubscription_ = service->OnAuthenticationFailed().SubscribeAsync([this] {
            ++failures;
            return Runtime::CompletedTask();
        });
    }

    // Looks at the client the rig shares with the fixture's service. An empty optional means the
    // header is not set at all, as opposed to set to an empty value.
    std::optional<std::string> DefaultAuthorization() const {
        return rig.Client->DefaultRequestHeaders().TryGetValue("Authorization");
    }

    // The order of these members matters: service is initialised from rig, so rig has to be
    // declared before it, and the loop, being first, is destroyed after both.
    Runtime::RunLoopDispatcher loop;
    AuthServiceRig rig;
    std::shared_ptr<AuthService> service = rig.NewService();
    // Number of authentication failures raised so far. Tests that loop over cases set it back to 0
    // before each one.
    int failures = 0;

private:
    // Keeps the counting handler registered for the length of the test. As the last member it is
    // destroyed first, so the handler, which captures this, is gone before the counter it
    // increments.
    Runtime::EventSubscription failureSubscription_;
};

// --- Sign-in ---

TEST_F(AuthServiceTest, RefusedLoginYieldsTheBodyWithoutOnePairOfQuotes) {
    // One refused login: the status and body the server sends, and the error message expected from
    // them, where nullopt stands for no message.
    struct Case {
        int Status;
        std::string Body;
        std::optional<std::string> Message;
    };
    // A pair of quotes is removed only when the body has both, so the body of one lone quote stays
    // as it is, and only the outer pair goes: "say "hi"" becomes say "hi". The blank check comes
    // after the removal: a quoted space is reduced to a space and then to no message. The status
    // plays no part in the text.
    const Case cases[] = {
        {401, R"("Invalid")", "Invalid"},
        {400, R"("")", std::nullopt},
        {401, "   ", std::nullopt},
        {500, "", std::nullopt},
        {401, R"(")", R"(")"},
        {401, R"("say "hi"")", R"(say "hi")"},
        {403, "Account locked", "Account locked"},
        {401, R"(" ")", std::nullopt},
    };
    for (const auto& c : cases) {
        Answer({{std::string(LoginPath), {c.Status, c.Body}}});
        const auto result = Run(service->LoginAsync("member", "pw"));
        EXPECT_FALSE(result.Success) << c.Body;
        EXPECT_EQ(result.ErrorMessage, c.Message) << c.Body;
    }
    // Checked once after the loop, so it covers all the cases: a refused login neither writes to
    // the store nor notifies the host.
    EXPECT_EQ(rig.Store->Snapshot().StoreCount, 0);
    EXPECT_EQ(rig.Notifier->NotificationCount(), 0);
}

TEST_F(AuthServiceTest, LoginStoresTheSessionSetsTheHeaderAndNotifies) {
    // The token is built once and kept, because the store and the header must hold exactly this
    // string.
    const std::string token = MakeToken(R"("sub":"1001")");
    Answer({{std::string(LoginPath), {200, SessionJson(token, "refresh-1", "1001")}}});
    service->SetIsLogoutInProgress(true);  // left over from an earlier sign-out

    const auto result = Run(service->LoginAsync("member", "secret pw"));

    EXPECT_TRUE(result.Success);
    EXPECT_EQ(result.ErrorMessage, std::nullopt);
    const auto stored = rig.Store->Snapshot();
    EXPECT_EQ(stored.AccessToken, token);
    EXPECT_EQ(stored.RefreshToken, "refresh-1");
    EXPECT_EQ(stored.UserId, "1001");
    // The header is set by the login itself, so later requests through the shared client carry the
    // new token without another step.
    EXPECT_EQ(DefaultAuthorization(), "Bearer " + token);
    EXPECT_EQ(rig.Notifier->NotificationCount(), 1);
    EXPECT_FALSE(service->IsLogoutInProgress());

    const auto sent = rig.Server->RequestsTo(std::string(LoginPath));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Method, "POST");
    // Searching for one contiguous piece of JSON checks the values and also the order of the
    // fields, with the device detail directly after the app type.
    EXPECT_NE(sent[0].Body.find(R"("username":"member","password":"secret pw","appType":")" +
                                std::string(AuthServiceRig::AppType) + R"(","deviceDetail":{)"),
              std::string::npos)
        << sent[0].Body;
    // The device detail closes the body, and its identifier is sent as an empty string instead of
    // being left out.
    EXPECT_TRUE(sent[0].Body.ends_with(R"("deviceIdentifier":""})")) << sent[0].Body;
}

// The event is raised once per login with the whole list, not once per badge, and an empty or null
// list raises nothing.
TEST_F(AuthServiceTest, LoginRaisesTheBadgeEventOnlyForEarnedBadges) {
    const std::string badge = R"({"badgeKey":"first-login","name":"Welcome"})";
    struct Case {
        std::string Badges;
        int Raised;
        std::size_t Count;
    };
    // The last case sends the same badge twice and expects one raise with two entries, so
    // duplicates in the answer are passed on and not merged.
    const Case cases[] = {{"null", 0, 0}, {"[]", 0, 0}, {"[" + badge + "," + badge + "]", 1, 2}};
    for (const auto& c : cases) {
        int raised = 0;
        std::size_t count = 0;
        // The subscription lives for one iteration. Its handler refers to raised and count of that
        // iteration, so it has to end with them, and it would otherwise count the next case too.
        auto subscription =
            service->OnBadgesEarned().Subscribe([&](const std::vector<BadgeEarnedResult>& badges) {
                ++raised;
                count = badges.size();
            });
        Answer({{std::string(LoginPath), {200, SessionJson(MakeToken(), "r", "1", c.Badges)}}});
        EXPECT_TRUE(Run(service->LoginAsync("member", "pw")).Success);
        EXPECT_EQ(raised, c.Raised) << c.Badges;
        EXPECT_EQ(count, c.Count) << c.Badges;
    }
}

// A status of 200 with the JSON value null is no sign-in. The entry points report it differently:
// login gives no message, account creation and domain login give the fixed EmptyAnswerMessage, and
// the sign-in with an external refresh token simply returns false.
TEST_F(AuthServiceTest, SuccessAnswersWithoutASessionStoreNothing) {
    Answer({{std::string(LoginPath), {200, "null"}},
            {std::string(CreateAccountPath), {200, "null"}},
            {std::string(DomainLoginPath), {200, "null"}},
            {"auth/imis-login", {200, "null"}}});
    const auto login = Run(service->LoginAsync("member", "pw"));
    EXPECT_FALSE(login.Success);
    EXPECT_EQ(login.ErrorMessage, std::nullopt);
    const auto created = Run(service->CreateAccountAsync({}));
    EXPECT_FALSE(created.Success);
    EXPECT_EQ(created.ErrorMessage, std::string(AuthService::EmptyAnswerMessage));
    const auto domain = Run(service->DomainLoginAsync("a@b.org", "key", {}, {}, {}));
    EXPECT_EQ(domain.ErrorMessage, std::string(AuthService::EmptyAnswerMessage));
    EXPECT_FALSE(Run(service->LoginWithImisRefreshTokenAsync("imis")));
    EXPECT_EQ(rig.Store->Snapshot().StoreCount, 0);
}

// Unlike a refusal, these two do not become a result object: the exception passes through the task
// to the caller, who has to be ready for it.
TEST_F(AuthServiceTest, UnreadableSuccessAnswerAndTransportErrorsFailTheSignIn) {
    Answer({{std::string(LoginPath), {200, "{not json"}}});
    EXPECT_ANY_THROW(Run(service->LoginAsync("member", "pw")));
    // The third value, FailToConnect, makes the fake fail the request instead of answering it; the
    // status and body then mean nothing.
    Answer({{std::string(LoginPath), {0, "", true}}});
    EXPECT_THROW(Run(service->LoginAsync("member", "pw")), Runtime::HttpRequestException);
}

// The message property of a JSON object is used if it is a string that is not blank; in the other
// cases below the caller gets the body as it came. Status 429 is decided before the body is looked
// at.
TEST_F(AuthServiceTest, RefusedAccountCreationYieldsTheServerMessageOrTheRawBody) {
    struct Case {
        int Status;
        std::string Body;
        std::optional<std::string> Message;
        bool RateLimited;
    };
    // Two nesting depths on either side of the parser's limit. With the enclosing object, 40
    // brackets make 41 levels, which still parse, so the message is found; 70 make 71 levels,
    // which do not, so the whole body becomes the message.
    const std::string deepDetail = R"(,"detail":)" + std::string(40, '[') + std::string(40, ']');
    const std::string tooDeep =
        R"({"message":"x","detail":)" + std::string(70, '[') + std::string(70, ']') + "}";
    // The fallback covers an array, an empty body, a blank message, a number as message, a
    // property name in other case and an object without the property. An empty body yields an
    // empty string here, not nullopt as in a refused login; nullopt is kept for the rate-limited
    // case.
    const Case cases[] = {
        {429, R"({"message":"never read"})", std::nullopt, true},
        {400, R"({"message":"Nested detail")" + deepDetail + "}", "Nested detail", false},
        {400, tooDeep, tooDeep, false},
        {400, R"({"message":"Email already registered"})", "Email already registered", false},
        {400, "Passwords differ", "Passwords differ", false},
        {400, "[1,2]", "[1,2]", false},
        {400, "", "", false},
        {409, R"({"message":"  "})", R"({"message":"  "})", false},
        {400, R"({"message":5})", R"({"message":5})", false},
        {400, R"({"Message":"case matters"})", R"({"Message":"case matters"})", false},
        {500, R"({"error":"x"})", R"({"error":"x"})", false},
    };
    for (const auto& c : cases) {
        Answer({{std::string(CreateAccountPath), {c.Status, c.Body}}});
        const auto result = Run(service->CreateAccountAsync({}));
        EXPECT_FALSE(result.Success) << c.Body;
        EXPECT_EQ(result.ErrorMessage, c.Message) << c.Body;
        EXPECT_EQ(result.IsRateLimited, c.RateLimited) << c.Body;
    }
}

// The service fills in app type and device detail itself, so the value the caller puts into the
// request must not reach the server. A created account also counts as a sign-in: its session is
// stored and its badges are raised.
TEST_F(AuthServiceTest, AccountCreationSendsItsOwnAppTypeAndDeviceAndRaisesBadges) {
    Answer({{std::string(CreateAccountPath),
             {200, SessionJson(MakeToken(), "r", "7", R"([{"badgeKey":"joined"}])")}}});
    int raised = 0;
    auto subscription = service->OnBadgesEarned().Subscribe(
        [&](const std::vector<BadgeEarnedResult>&) { ++raised; });
    Models::Auth::CreateAccountRequest request;
    request.Email = "new@example.org";
    request.AppType = "set-by-caller";

    EXPECT_TRUE(Run(service->CreateAccountAsync(request)).Success);

    // The caller's "set-by-caller" has to be replaced by the app type of the service, directly
    // followed by the device detail.
    const std::string body = rig.Server->RequestsTo(std::string(CreateAccountPath)).at(0).Body;
    EXPECT_NE(body.find(R"("appType":"desktop-test","deviceDetail":{"platform":"Linux")"),
              std::string::npos)
        << body;
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(rig.Store->Snapshot().UserId, "7");
}

// Differs from the ordinary login in two ways: the refusal text keeps its surrounding quotes, and
// badges in a successful answer are not raised.
TEST_F(AuthServiceTest, DomainLoginKeepsTheRefusalTextAndRaisesNoBadges) {
    Answer({{std::string(DomainLoginPath), {401, R"("Unknown domain")"}}});
    const auto refused = Run(service->DomainLoginAsync("a@b.org", "key", {}, {}, {}));
    EXPECT_EQ(refused.ErrorMessage, R"("Unknown domain")");
    const std::string body = rig.Server->RequestsTo(std::string(DomainLoginPath)).at(0).Body;
    // Names that are not given are sent as explicit nulls, so the fields are present in each
    // request.
    EXPECT_TRUE(body.ends_with(R"("firstName":null,"lastName":null,"fullName":null})")) << body;

    int raised = 0;
    auto subscription = service->OnBadgesEarned().Subscribe(
        [&](const std::vector<BadgeEarnedResult>&) { ++raised; });
    Answer({{std::string(DomainLoginPath),
             {200, SessionJson(MakeToken(), "r", "8", R"([{"badgeKey":"x"}])")}}});
    EXPECT_TRUE(Run(service->DomainLoginAsync("a@b.org", "key", "A", "B", "A B")).Success);
    EXPECT_EQ(raised, 0);
    // The count spans both attempts: the refused one added nothing and the accepted one added one.
    EXPECT_EQ(rig.Notifier->NotificationCount(), 1);
}

// --- Refresh ---

TEST_F(AuthServiceTest, RefreshWithAFreshTokenSendsNothingUnlessForced) {
    // A token that has not expired answers an unforced refresh with true straight away, without
    // touching the server. Forcing skips that shortcut.
    const std::string fresh = MakeToken();
    StoreSession(fresh);
    Answer({{std::string(RefreshPath), {200, SessionJson(MakeToken(), "refresh-2", "1001")}}});

    EXPECT_TRUE(Run(service->RefreshTokenAsync(false)));
    EXPECT_TRUE(rig.Server->Requests().empty());
    EXPECT_EQ(rig.Notifier->NotificationCount(), 0);

    EXPECT_TRUE(Run(service->RefreshTokenAsync(true)));
    const auto sent = rig.Server->RequestsTo(std::string(RefreshPath));
    ASSERT_EQ(sent.size(), 1u);
    // The refresh token and the user id both come from the stored session, which is why a refresh
    // needs the two of them.
    EXPECT_NE(sent[0].Body.find(R"({"refreshToken":"refresh-1","userId":"1001","appType")"),
              std::string::npos)
        << sent[0].Body;
    EXPECT_TRUE(sent[0].Body.ends_with(R"("deviceId":""})"));
    // The refresh token is replaced along with the access token, so the next refresh has to send
    // refresh-2.
    EXPECT_EQ(rig.Store->Snapshot().RefreshToken, "refresh-2");
    EXPECT_EQ(rig.Notifier->NotificationCount(), 1);
}

// A 401 is taken as the server's final word on the session. Other refusals, a failed connection
// and an empty answer only make this attempt return false and leave the session as it was, so that
// a passing server problem does not sign the user out.
TEST_F(AuthServiceTest, OnlyARefreshRefusedWith401EndsTheSession) {
    struct Case {
        FakeAnswer Answer;
        bool Ends;
    };
    const Case cases[] = {
        {{401, ""}, true},  {{400, "bad"}, false},  {{403, ""}, false},     {{500, "oops"}, false},
        {{503, ""}, false}, {{0, "", true}, false}, {{200, "null"}, false},
    };
    for (const auto& c : cases) {
        const std::string expired = ExpiredToken();
        StoreSession(expired);
        // StoreSession does not set the header, so it is set here; without it, the check that a
        // failed refresh leaves the header in place would have nothing to find.
        service->SetAuthorizationHeader(expired);
        // The 401 case raises one failure; without this reset, the cases after it would inherit
        // the count.
        failures = 0;
        Answer({{std::string(RefreshPath), c.Answer}});

        EXPECT_FALSE(Run(service->RefreshTokenAsync(false))) << c.Answer.Status;

        // The three stored values and the header have to go or stay together. For 401 all are gone
        // and one failure was raised; for 500, for instance, all are still there and none was.
        const auto stored = rig.Store->Snapshot();
        EXPECT_EQ(failures, c.Ends ? 1 : 0) << c.Answer.Status;
        EXPECT_EQ(stored.AccessToken.has_value(), !c.Ends) << c.Answer.Status;
        EXPECT_EQ(stored.RefreshToken.has_value(), !c.Ends) << c.Answer.Status;
        EXPECT_EQ(stored.UserId.has_value(), !c.Ends) << c.Answer.Status;
        EXPECT_EQ(DefaultAuthorization().has_value(), !c.Ends) << c.Answer.Status;
    }
    EXPECT_EQ(rig.Notifier->NotificationCount(), 0);
}

// Without a refresh token or a user id no request can succeed, so the session ends at once, just
// as after a 401. The two pairs leave out one value each.
TEST_F(AuthServiceTest, RefreshWithoutRefreshTokenOrUserIdEndsTheSessionWithoutARequest) {
    for (const auto& [refreshToken, userId] :
         {std::pair<std::string, std::string>{"", "1001"}, {"refresh-1", ""}}) {
        failures = 0;
        StoreSession(ExpiredToken(), refreshToken, userId);
        EXPECT_FALSE(Run(service->RefreshTokenAsync(false)));
        EXPECT_EQ(failures, 1);
        EXPECT_FALSE(rig.Store->Snapshot().AccessToken.has_value());
    }
    EXPECT_TRUE(rig.Server->Requests().empty());
}

// The refresh lock is common to the instances, not a member of each one. Whoever gets it first
// sends the request; the others, once they have it, find a token that has not expired in the store
// and use that.
TEST_F(AuthServiceTest, ConcurrentRefreshesOfSeveralInstancesSendOneRequest) {
    StoreSession(ExpiredToken());
    const std::string fresh = MakeToken(R"("sub":"1001")");
    Answer({{std::string(RefreshPath), {200, SessionJson(fresh, "refresh-2", "1001")}}});
    // This instance has a client of its own, so only the store and the lock connect it with the
    // first.
    const auto other = rig.NewService(nullptr, /*ownClient=*/true);

    // The three calls are started before any of them is waited for, so they compete for the one
    // expired token.
    auto tokens = Run(Runtime::WhenAll(std::vector<Runtime::Task<std::string>>{
        service->GetAccessTokenAsync(), other->GetAccessTokenAsync(),
        service->GetAccessTokenAsync()}));

    EXPECT_EQ(rig.Server->RequestsTo(std::string(RefreshPath)).size(), 1u);
    for (const auto& token : tokens) EXPECT_EQ(token, fresh);
    // One request also means one notification: the callers that only picked up the stored token do
    // not announce it again.
    EXPECT_EQ(rig.Notifier->NotificationCount(), 1);
}

TEST_F(AuthServiceTest, ANotificationThatReadsTheTokenAgainDuringTheRefreshDoesNotDeadlock) {
    // The clock runs ahead of the server's: the token the refresh stores already counts as
    // expired, so the notifier's re-read asks for a refresh while the refresh holds the lock.
    // It is not handed the expired token, and nothing waits or is sent again.
    const std::string alreadyExpired = MakeToken(R"("sub":"1001")", -1min);
    StoreSession(ExpiredToken());
    Answer({{std::string(RefreshPath), {200, SessionJson(alreadyExpired, "refresh-2", "1001")}}});
    const auto provider = rig.NewService();  // the provider reads through an instance of its own
    // Both variables start with values that the checks below would reject, so the test also fails
    // if the handler never runs.
    std::optional<std::string> reread = "not read";
    bool forcedFromNotification = true;
    rig.Notifier->SetHandler([&]() -> Runtime::Task<> {
        reread = co_await provider->TryGetAccessTokenAsync();
        // Even a forced refresh is turned down when it is called from within the notification,
        // because waiting for the lock there would mean waiting for itself.
        forcedFromNotification = co_await provider->RefreshTokenAsync(true);
    });

    EXPECT_TRUE(Run(service->RefreshTokenAsync(false)));

    EXPECT_EQ(reread, std::nullopt);
    EXPECT_FALSE(forcedFromNotification);
    EXPECT_EQ(rig.Server->RequestsTo(std::string(RefreshPath)).size(), 1u);
}

TEST_F(AuthServiceTest, ACallerOutsideTheNotificationWaitsForTheRefreshAndRenewsAnExpiredToken) {
    // While the notification of a refresh runs (here: until the test lets it end), a caller not
    // reached from it gets no stored expired token: it waits for the lock, then refreshes.
    const std::string alreadyExpired = MakeToken(R"("sub":"1001")", -1min);
    const std::string fresh = MakeToken(R"("sub":"1001")");
    StoreSession(ExpiredToken());
    Answer({{std::string(RefreshPath), {200, SessionJson(alreadyExpired, "refresh-2", "1001")}}});
    // Two signals control the timing: notifying tells the test that the refresh has reached its
    // notification, and notificationMayEnd keeps it there, with the lock held, until the test sets
    // it.
    Runtime::TaskCompletionSource<> notificationMayEnd;
    Runtime::TaskCompletionSource<> notifying;
    rig.Notifier->SetHandler([&, first = true]() mutable -> Runtime::Task<> {
        // The second refresh of this test notifies too and has to pass without waiting. The flag
        // lives in the lambda, not in the coroutine, so it keeps its value between calls.
        if (!std::exchange(first, false)) co_return;
        notifying.TrySetResult();
        co_await notificationMayEnd.Task();
    });
    const auto notifyingRefresh = service->RefreshTokenAsync(false);
    // Waits for the signal and not for the refresh, which cannot finish yet. After this line the
    // lock is held and the expired token is already stored.
    Run(notifying.Task());

    const auto other = rig.NewService(nullptr, /*ownClient=*/true);
    const auto outside = other->GetAccessTokenAsync();
    // Lets the outside caller go as far as it can. That it is still incomplete afterwards shows it
    // is waiting for the lock instead of returning the expired token.
    loop.RunUntilIdle();
    EXPECT_FALSE(outside.IsCompleted());

    // The new answer has to be in place before the notification is released; otherwise the second
    // refresh could receive the expired token again.
    Answer({{std::string(RefreshPath), {200, SessionJson(fresh, "refresh-3", "1001")}}});
    notificationMayEnd.TrySetResult();
    EXPECT_TRUE(Run(notifyingRefresh));
    EXPECT_EQ(Run(outside), fresh);
    // One request for the refresh that notified and one for the outside caller, which found the
    // stored token expired once it had the lock.
    EXPECT_EQ(rig.Server->RequestsTo(std::string(RefreshPath)).size(), 2u);
}

// The handler runs as part of the refresh that failed, so its own refresh call must return without
// waiting for that one. It finds the session already cleared and gets false, and the failure is
// not raised a second time.
TEST_F(AuthServiceTest, AFailureHandlerThatAsksForTheTokenDoesNotDeadlock) {
    StoreSession(ExpiredToken());
    Answer({{std::string(RefreshPath), {401, ""}}});
    // Starts as true so that false below can only come from the handler's call.
    bool stillSignedIn = true;
    auto subscription = service->OnAuthenticationFailed().SubscribeAsync(
        [&]() -> Runtime::Task<> { stillSignedIn = co_await service->RefreshTokenAsync(false); });

    EXPECT_FALSE(Run(service->IsAuthenticatedAsync()));
    EXPECT_FALSE(stillSignedIn);
    EXPECT_EQ(failures, 1);
}

// --- Access token ---

TEST_F(AuthServiceTest, IsAuthenticatedNeverFails) {
    struct Case {
        std::string Name;
        std::optional<std::string> AccessToken;
        std::optional<std::string> RefreshToken;
        bool Authenticated;
        int Failures;
    };
    // The expired token without a refresh token raises one failure although two calls follow: the
    // first ends the session, and the second then finds nothing stored. A malformed token is no
    // reason to refresh or to end the session, even with a refresh token at hand.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, false, 0},
        {"fresh token", MakeToken(), std::nullopt, true, 0},
        {"expired token, no refresh token", ExpiredToken(), std::nullopt, false, 1},
        {"malformed token", "not-a-jwt", "refresh-1", false, 0},
    };
    Answer({});
    for (const auto& c : cases) {
        // Starts each case from an empty store, because the first case writes nothing and must not
        // see leftovers.
        Run(rig.Store->ClearTokensAsync());
        if (c.AccessToken || c.RefreshToken) {
            StoreSession(c.AccessToken.value_or(""), c.RefreshToken.value_or(""));
        }
        failures = 0;
        EXPECT_EQ(Run(service->IsAuthenticatedAsync()), c.Authenticated) << c.Name;
        EXPECT_EQ(Run(service->TryGetAccessTokenAsync()).has_value(), c.Authenticated) << c.Name;
        EXPECT_EQ(failures, c.Failures) << c.Name;
    }
    EXPECT_TRUE(rig.Server->Requests().empty());
    // Looks at what the last case of the table left behind, so the malformed token has to stay at
    // the end.
    EXPECT_EQ(rig.Store->Snapshot().AccessToken, "not-a-jwt");  // kept until replaced
}

// The exception is the same whether nothing is stored or the refresh fails. In the second case the
// failed refresh leaves the stored token in place for a later attempt.
TEST_F(AuthServiceTest, GetAccessTokenFailsWithUnauthorizedAccessWhenNoneCanBeHad) {
    Answer({{std::string(RefreshPath), {500, ""}}});
    EXPECT_THROW(Run(service->GetAccessTokenAsync()), Services::UnauthorizedAccessException);
    StoreSession(ExpiredToken());
    EXPECT_THROW(Run(service->GetAccessTokenAsync()), Services::UnauthorizedAccessException);
    EXPECT_TRUE(rig.Store->Snapshot().AccessToken.has_value());
}

// --- Sign-out ---

TEST_F(AuthServiceTest, RevokeClearsIsLogoutInProgressHoweverItEnds) {
    struct Case {
        std::string Name;
        FakeAnswer Answer;
        bool Result;
        bool Cleared;
    };
    const Case cases[] = {
        {"accepted", {200, ""}, true, true},
        {"refused", {400, ""}, false, false},
        {"unreachable", {0, "", true}, false, false},
    };
    for (const auto& c : cases) {
        const std::string token = ExpiredToken();
        StoreSession(token);
        // Stays empty if no request arrives, so comparing it with true checks both that the
        // request was sent and that the flag was set at that moment.
        std::optional<bool> inProgressWhileSending;
        rig.Server->SetResponder([&](const SentRequest&) {
            inProgressWhileSending = service->IsLogoutInProgress();
            return c.Answer;
        });
        // A refusal is reported as false, but a failed connection comes out as an exception, with
        // the flag cleared all the same.
        if (c.Answer.FailToConnect) {
            EXPECT_THROW(Run(service->RevokeTokenAsync()), Runtime::HttpRequestException);
        } else {
            EXPECT_EQ(Run(service->RevokeTokenAsync()), c.Result) << c.Name;
        }
        EXPECT_EQ(inProgressWhileSending, true) << c.Name;
        EXPECT_FALSE(service->IsLogoutInProgress()) << c.Name;
        EXPECT_EQ(!rig.Store->Snapshot().RefreshToken.has_value(), c.Cleared) << c.Name;
        // The stored token goes out unchanged, expired or not.
        EXPECT_EQ(rig.Server->Requests().back().Authorization, "Bearer " + token) << c.Name;
        // The test never sets the default header itself, so its presence after a refused or failed
        // revoke comes from the revoke call, and it is removed only when the session is cleared.
        EXPECT_EQ(DefaultAuthorization().has_value(), !c.Cleared) << c.Name;
    }
}

// With nothing stored there is nothing to revoke: the call returns false and leaves the flag down.
TEST_F(AuthServiceTest, RevokeWithoutRefreshTokenSendsNothing) {
    EXPECT_FALSE(Run(service->RevokeTokenAsync()));
    EXPECT_FALSE(service->IsLogoutInProgress());
    EXPECT_TRUE(rig.Server->Requests().empty());
}

// --- Claims ---

TEST_F(AuthServiceTest, ClaimGettersFallBackToTheirDefaults) {
    StoreSession(MakeToken(R"("given_name":"","persona":"")"));
    EXPECT_EQ(Run(service->GetFirstNameAsync()), "");
    EXPECT_EQ(Run(service->GetLastNameAsync()), "");
    EXPECT_EQ(Run(service->GetFullNameAsync()), "");
    EXPECT_EQ(Run(service->GetEmailAsync()), "");
    // The session was stored with user id 1001, yet the result is empty: the getter reads the
    // token's claim and not the user id kept beside it.
    EXPECT_EQ(Run(service->GetUserIdAsync()), "");
    EXPECT_EQ(Run(service->GetExternalUserIdAsync()), "");
    EXPECT_EQ(Run(service->GetPersonaAsync()), std::string(Services::ClaimTypes::DefaultPersona));
    EXPECT_TRUE(Run(service->IsGamificationEnabledAsync()));
    EXPECT_TRUE(Run(service->IsPersonaPromptingEnabledAsync()));
    EXPECT_FALSE(Run(service->HasAcceptedRequiredAgreementsAsync()));
    EXPECT_FALSE(Run(service->HasUnreadAnnouncementsAsync()));
}

// The user id is taken from the sub claim; the other values come from claims of their own. If a
// claim occurs twice, the last one counts.
TEST_F(AuthServiceTest, ClaimGettersReadTheTokenOfTheStore) {
    StoreSession(MakeToken(
        R"("given_name":"Alex","family_name":"Morgan","name":"Alex Morgan","email":"a@m.org",)"
        R"("sub":"1001","external_user_id":"IM-1","persona":"nurse","persona":"physician")"));
    EXPECT_EQ(Run(service->GetFirstNameAsync()), "Alex");
    EXPECT_EQ(Run(service->GetLastNameAsync()), "Morgan");
    EXPECT_EQ(Run(service->GetFullNameAsync()), "Alex Morgan");
    EXPECT_EQ(Run(service->GetEmailAsync()), "a@m.org");
    EXPECT_EQ(Run(service->GetUserIdAsync()), "1001");
    EXPECT_EQ(Run(service->GetExternalUserIdAsync()), "IM-1");
    EXPECT_EQ(Run(service->GetPersonaAsync()), "physician");  // the later of two
}

// The value is compared without regard to case or surrounding spaces, so " TRUE " counts, as does
// the JSON value true. Any other value here, such as "1" or "yes", is false even for the two flags
// that default to true when their claim is absent.
TEST_F(AuthServiceTest, FlagClaimsAreTrueOnlyForTheWordTrue) {
    struct Case {
        std::string Json;  // the claim's JSON value
        bool Flag;
    };
    const Case cases[] = {{R"("False")", false}, {R"(" TRUE ")", true}, {R"("1")", false},
                          {R"("yes")", false},   {"true", true},        {"false", false},
                          {R"("true")", true},   {R"("on")", false}};
    for (const auto& c : cases) {
        // The same value goes into all four claims, so one token per case is enough to show that
        // the four getters follow one rule.
        StoreSession(MakeToken(
            R"("gamification_enabled":)" + c.Json + R"(,"persona_prompting_enabled":)" + c.Json +
            R"(,"agreements_accepted":)" + c.Json + R"(,"unread_announcements":)" + c.Json));
        EXPECT_EQ(Run(service->IsGamificationEnabledAsync()), c.Flag) << c.Json;
        EXPECT_EQ(Run(service->IsPersonaPromptingEnabledAsync()), c.Flag) << c.Json;
        EXPECT_EQ(Run(service->HasAcceptedRequiredAgreementsAsync()), c.Flag) << c.Json;
        EXPECT_EQ(Run(service->HasUnreadAnnouncementsAsync()), c.Flag) << c.Json;
    }
}

// Claim getters throw because they have no value to give, while calls to the server return false,
// an empty list or nullopt. Without a token these calls stop before sending anything.
TEST_F(AuthServiceTest, WithNobodySignedInClaimGettersFailAndServerCallsYieldNeutralResults) {
    EXPECT_THROW(Run(service->GetFirstNameAsync()), Services::UnauthorizedAccessException);
    EXPECT_THROW(Run(service->IsGamificationEnabledAsync()), Services::UnauthorizedAccessException);
    EXPECT_THROW(Run(service->GetClaimsFromTokenAsync()), Services::UnauthorizedAccessException);
    EXPECT_FALSE(Run(service->SetGamificationEnabledAsync(true)));
    EXPECT_FALSE(Run(service->SetPersonaPromptingEnabledAsync(true)));
    EXPECT_TRUE(Run(service->GetVisibleInAppEventsAsync()).empty());
    EXPECT_FALSE(Run(service->GetInAppEventContentAsync("zentra2026", "en")).has_value());
    EXPECT_FALSE(Run(service->EnterContestAsync("zentra2026")).has_value());
    EXPECT_FALSE(Run(service->GetContestStatusAsync("zentra2026")).has_value());
    EXPECT_TRUE(rig.Server->Requests().empty());
}

// --- Setting toggles ---

TEST_F(AuthServiceTest, AToggleStoresTheTokenOfItsAnswerWithoutNotifying) {
    const std::string token = MakeToken(R"("gamification_enabled":true)");
    const std::string changed = MakeToken(R"("gamification_enabled":false)");
    StoreSession(token);
    Answer({{"settings/gamification-enabled", {200, R"({"accessToken":")" + changed + R"("})"}}});

    EXPECT_TRUE(Run(service->SetGamificationEnabledAsync(false)));

    const auto sent = rig.Server->Requests().at(0);
    EXPECT_EQ(sent.Method, std::string(Services::ApiRoutes::WriteMethod));
    // The request goes out with the old token; the new one is known only from the answer.
    EXPECT_EQ(sent.Authorization, "Bearer " + token);
    EXPECT_EQ(sent.Body, R"({"enabled":false})");
    const auto stored = rig.Store->Snapshot();
    EXPECT_EQ(stored.AccessToken, changed);
    EXPECT_EQ(stored.RefreshToken, "refresh-1");
    EXPECT_EQ(DefaultAuthorization(), "Bearer " + changed);
    // The getter already sees the change, since it reads the token that was just stored.
    EXPECT_FALSE(Run(service->IsGamificationEnabledAsync()));
    EXPECT_EQ(rig.Notifier->NotificationCount(), 0);
}

// The answers cover a missing token, an empty one, null, a body that is not JSON, a refusal and a
// failed connection. Each yields false and leaves the stored token untouched.
TEST_F(AuthServiceTest, AToggleThatGetsNoNewTokenStoresNothing) {
    const FakeAnswer answers[] = {{200, R"({"other":1})"},
                                  {200, R"({"accessToken":""})"},
                                  {200, "null"},
                                  {200, "<html>"},
                                  {401, ""},
                                  {0, "", true}};
    const std::string token = MakeToken();
    StoreSession(token);
    for (const auto& answer : answers) {
        Answer({{"settings/persona-prompting-enabled", answer}});
        EXPECT_FALSE(Run(service->SetPersonaPromptingEnabledAsync(true))) << answer.Body;
    }
    EXPECT_EQ(rig.Store->Snapshot().AccessToken, token);
    EXPECT_EQ(rig.Store->Snapshot().UpdateCount, 0);
    // A 401 is neither followed by a refresh nor retried.
    EXPECT_TRUE(rig.Server->RequestsTo(std::string(RefreshPath)).empty());
    // As many requests as answers means one attempt per call; the failed connection is counted
    // among the requests too.
    EXPECT_EQ(rig.Server->Requests().size(), std::size(answers));
}

// --- Events and contests ---

TEST_F(AuthServiceTest, EventCallsTurnFailuresIntoNeutralResults) {
    StoreSession(MakeToken());
    for (const FakeAnswer& answer : {FakeAnswer{404, ""}, FakeAnswer{200, "null"},
                                     FakeAnswer{200, "{oops"}, FakeAnswer{0, "", true}}) {
        Answer({{"in-app-events/visible", answer},
                {"/content", answer},
                {"/enter", answer},
                {"/status", answer}});
        EXPECT_TRUE(Run(service->GetVisibleInAppEventsAsync()).empty()) << answer.Body;
        EXPECT_FALSE(Run(service->GetInAppEventContentAsync("zentra2026", {})).has_value());
        EXPECT_FALSE(Run(service->EnterContestAsync("zentra2026")).has_value());
        EXPECT_FALSE(Run(service->GetContestStatusAsync("zentra2026")).has_value());
    }
}

// The event and contest reads send the stored token once: a 401 is a neutral result, with no
// refresh and no second request.
TEST_F(AuthServiceTest, EventAndContestReadsDoNotRetryOn401) {
    StoreSession(MakeToken());
    Answer({{"in-app-events/visible", {401, ""}}, {"/content", {401, ""}}, {"/status", {401, ""}}});

    EXPECT_TRUE(Run(service->GetVisibleInAppEventsAsync()).empty());
    EXPECT_FALSE(Run(service->GetInAppEventContentAsync("zentra2026", "de")).has_value());
    EXPECT_FALSE(Run(service->GetContestStatusAsync("zentra2026")).has_value());

    EXPECT_EQ(rig.Server->Requests().size(), 3u);
    EXPECT_TRUE(rig.Server->RequestsTo(std::string(RefreshPath)).empty());
    // The 401 here does not end the session either: no failure is raised and the token stays in
    // the store.
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(rig.Store->Snapshot().AccessToken.has_value());
}

TEST_F(AuthServiceTest, EventCallsCarryTheBearerTokenAndTheLocaleOnlyWhenGiven) {
    const std::string token = MakeToken();
    StoreSession(token);
    // The keys tell the two content requests apart. Without a locale the URI ends in /content;
    // with one it ends in =es, so the first key no longer matches it. An empty locale is treated
    // as none.
    Answer({{"in-app-events/visible",
             {200, R"([{"key":"b","routeSlug":"b"},{"key":"a","routeSlug":"a"}])"}},
            {"/content", {200, R"({"headline":"Hello"})"}},
            {"=es", {200, R"({"headline":"Hola"})"}}});

    const auto events = Run(service->GetVisibleInAppEventsAsync());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Key, "b");  // in the server's order
    EXPECT_EQ(Run(service->GetInAppEventContentAsync("zentra2026", ""))->Headline, "Hello");
    EXPECT_EQ(Run(service->GetInAppEventContentAsync("zentra2026", "es"))->Headline, "Hola");

    const auto sent = rig.Server->Requests();
    // Index 1 is the first content request, since the event list was asked for before it.
    EXPECT_TRUE(sent.at(1).Uri.ends_with("in-app-events/zentra2026/content")) << sent.at(1).Uri;
    for (const auto& request : sent) {
        EXPECT_EQ(request.Method, "GET");
        EXPECT_EQ(request.Authorization, "Bearer " + token);
    }
}

// As with a login, one answer gives one raise with the full list, here two entries. The second
// entry has an empty list and must leave the counter at 1.
TEST_F(AuthServiceTest, ContestEntryRaisesItsBadgesOnce) {
    StoreSession(MakeToken());
    const std::string badge = R"({"badgeKey":"contest-entrant"})";
    int raised = 0;
    std::size_t count = 0;
    auto subscription =
        service->OnBadgesEarned().Subscribe([&](const std::vector<BadgeEarnedResult>& badges) {
            ++raised;
            count = badges.size();
        });

    Answer({{"/enter",
             {200, R"({"contestKey":"k","status":1,"newBadges":[)" + badge + "," + badge + "]}"}}});
    const auto entered = Run(service->EnterContestAsync("k"));
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(entered->Status, Models::Contest::ContestEntryStatus::Entered);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(count, 2u);
    EXPECT_NE(rig.Server->Requests().back().Body.find(R"("appType":"desktop-test")"),
              std::string::npos);

    Answer({{"/enter", {200, R"({"contestKey":"k","status":2,"newBadges":[]})"}}});
    EXPECT_TRUE(Run(service->EnterContestAsync("k")).has_value());
    EXPECT_EQ(raised, 1);
}

// The handler runs inside the call, so its exception is caught together with the others, and the
// caller gets nothing although the server had accepted the entry.
TEST_F(AuthServiceTest, ABadgeHandlerThatThrowsMakesTheContestEntryYieldNothing) {
    StoreSession(MakeToken());
    auto subscription = service->OnBadgesEarned().Subscribe(
        [](const std::vector<BadgeEarnedResult>&) { throw std::runtime_error("handler"); });
    Answer({{"/enter", {200, R"({"status":1,"newBadges":[{"badgeKey":"x"}]})"}}});
    EXPECT_FALSE(Run(service->EnterContestAsync("k")).has_value());
}

// --- Failures inside a refresh ---

// A refresh that fails part-way (the store, the notifier or the answer) fails its task and
// releases the lock: the next refresh runs and succeeds.
TEST_F(AuthServiceTest, ARefreshThatFailsPartWayReleasesTheLock) {
    // One way for a refresh to fail. The flags say which fake breaks during the first refresh;
    // with both false, the answer itself is the cause.
    struct Case {
        std::string Name;
        FakeAnswer FirstAnswer;
        bool StoreFails = false;
        bool NotifierFails = false;
    };
    const std::string fresh = MakeToken(R"("sub":"1001")");
    const FakeAnswer good{200, SessionJson(fresh, "refresh-2", "1001")};
    const Case cases[] = {
        {"store", good, true, false},
        {"notifier", good, false, true},
        {"unreadable answer", {200, "{not json"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StoreSession(ExpiredToken());
        bool failNext = true;
        rig.Server->SetResponder([&](const SentRequest&) {
            // Only the first request of a case meets the failure; the one after it gets the good
            // answer.
            if (!std::exchange(failNext, false)) return good;
            if (c.StoreFails) {
                // Set while the request is being answered, so it strikes after the old session was
                // read and before the new one is written.
                rig.Store->SetFailure(std::make_exception_ptr(std::runtime_error("keyring")));
            }
            return c.FirstAnswer;
        });
        rig.Notifier->SetHandler([&, fail = c.NotifierFails]() mutable -> Runtime::Task<> {
            // The flag belongs to the stored lambda and is cleared on first use, so the
            // notification of the second refresh goes through.
            if (std::exchange(fail, false)) throw std::runtime_error("notifier");
            co_return;
        });

        EXPECT_ANY_THROW(Run(service->RefreshTokenAsync(false)));
        rig.Store->SetFailure(nullptr);
        // Forced because in the notifier case the new token was stored before the failure; an
        // unforced call would find it unexpired and return without taking the lock. If the lock
        // were still held, this call would not complete.
        EXPECT_TRUE(Run(service->RefreshTokenAsync(true)));
        EXPECT_EQ(rig.Store->Snapshot().AccessToken, fresh);
    }
    // A refresh that breaks off is not a refused session, so none of the three cases raises a
    // failure.
    EXPECT_EQ(failures, 0);
}

// Failure handlers are awaited one after the other in subscription order; one that throws stops
// the raise and fails the refresh, with the tokens already cleared.
TEST_F(AuthServiceTest, FailureHandlersRunInOrderAndAThrowingOneFailsTheRefresh) {
    StoreSession(ExpiredToken());
    Answer({{std::string(RefreshPath), {401, ""}}});
    std::vector<std::string> calls;
    // Holds the first handler open, so the test can look at the list while the raise is under way.
    Runtime::TaskCompletionSource<> firstMayEnd;
    auto first = service->OnAuthenticationFailed().SubscribeAsync([&]() -> Runtime::Task<> {
        calls.push_back("first");
        co_await firstMayEnd.Task();
        calls.push_back("first done");
    });
    auto second = service->OnAuthenticationFailed().SubscribeAsync([&]() -> Runtime::Task<> {
        calls.push_back("second");
        throw std::runtime_error("handler");
    });
    auto third = service->OnAuthenticationFailed().Subscribe([&] { calls.push_back("third"); });

    const auto refresh = service->RefreshTokenAsync(false);
    loop.RunUntilIdle();
    // The loop has nothing left to do, and still the second handler has not started: it waits for
    // the first one to finish, not merely to begin.
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    firstMayEnd.TrySetResult();

    EXPECT_THROW(Run(refresh), std::runtime_error);
    // The third handler is absent because the exception of the second ended the raise.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first done", "second"}));
    EXPECT_FALSE(rig.Store->Snapshot().RefreshToken.has_value());
    EXPECT_FALSE(DefaultAuthorization().has_value());
}

TEST_F(AuthServiceTest, GetAccessTokenFailsWithInvalidStateWhenTheRefreshLeavesNoToken) {
    // Something else clears the store while the refresh tells the host about the new session.
    StoreSession(ExpiredToken());
    // The refresh itself succeeds and stores a token; the notifier then empties the store before
    // the caller reads it. This is why the exception differs from the one thrown when a refresh
    // fails.
    Answer({{std::string(RefreshPath), {200, SessionJson(MakeToken(), "refresh-2", "1001")}}});
    rig.Notifier->SetHandler([&] { return rig.Store->ClearTokensAsync(); });

    EXPECT_THROW(Run(service->GetAccessTokenAsync()), Services::InvalidOperationException);
}

TEST_F(AuthServiceTest, AToggleWhoseTokenCannotBeStoredYieldsFalse) {
    StoreSession(MakeToken());
    rig.Server->SetResponder([&](const SentRequest&) {
        // Set while answering, so the first toggle has already read its token and fails only when
        // it stores the new one. The failure stays in place, so the second toggle starts with a
        // failing store and must also return false instead of throwing.
        rig.Store->SetFailure(std::make_exception_ptr(std::runtime_error("keyring")));
        return FakeAnswer{200, R"({"accessToken":")" + MakeToken() + R"("})"};
    });

    EXPECT_FALSE(Run(service->SetGamificationEnabledAsync(false)));
    EXPECT_FALSE(Run(service->SetPersonaPromptingEnabledAsync(true)));
}

// --- Logging ---

TEST_F(AuthServiceTest, NoSecretReachesTheLogEvenAtTraceLevel) {
    auto factory = std::make_shared<Runtime::LoggerFactory>();
    auto sink = std::make_shared<CapturingLogSink>();
    factory->AddSink(sink);
    factory->SetMinimumLevel(Runtime::LogLevel::Trace);
    // Replaces the fixture's service, which was created without this logger, by one on the same
    // rig that writes to the capturing sink.
    service = rig.NewService(factory->CreateLogger("Velmora::Shared::Services::AuthService"));
    // An expired token makes the unforced refreshes below really send a request instead of
    // returning early.
    const std::string expired = ExpiredToken();
    StoreSession(expired, "refresh-secret-1");

    Answer({{std::string(LoginPath), {401, R"("Invalid user name or password.")"}},
            {std::string(CreateAccountPath), {400, R"({"message":"Too weak"})"}},
            {std::string(RefreshPath), {500, ""}},
            {std::string(RevokePath), {400, ""}}});
    Run(service->LoginAsync("member", "password-secret-1"));
    Run(service->CreateAccountAsync({}));
    Run(service->RefreshTokenAsync(false));
    Run(service->RevokeTokenAsync());
    Answer({{std::string(RefreshPath), {0, "", true}}});
    Run(service->RefreshTokenAsync(false));
    // The refusal with 401 comes last because it clears the session, which the earlier refresh and
    // revoke calls need.
    Answer({{std::string(RefreshPath), {401, ""}}});
    Run(service->RefreshTokenAsync(false));

    const auto entries = sink->Entries();
    // Without entries the loop below would pass without checking anything.
    EXPECT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        // The exception's text is searched as well, since a secret could also get into the log by
        // way of an attached exception.
        const std::string text = entry.Message + " " + Runtime::ExceptionMessage(entry.Exception);
        for (const std::string& secret :
             {std::string("password-secret-1"), std::string("refresh-secret-1"), expired}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
        }
        // Server error bodies only at Debug.
        if (text.find("Invalid user name") != std::string::npos ||
            text.find("Too weak") != std::string::npos) {
            EXPECT_LE(entry.Level, Runtime::LogLevel::Debug) << text;
        }
    }
}

}  // namespace
}  // namespace Velmora::Shared::Testing
