/*
 * Runs AuthService, the handler chain of the authenticated client and the engagement tracker
 * against a dev server started inside the test process. The fixture resets that server before a
 * test, builds a fresh container around a fake token store and notifier, and drives the
 * asynchronous calls to their end on a run loop. Tests steer the server through its /test-control
 * routes, which force statuses and delays, issue sessions and report what arrived. They then
 * compare the result of a call with the tokens left in the store, the failure events raised and
 * the requests the server counted.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json/parse.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/http/HttpClientFactory.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/logging/LoggerFactory.h"
#include "runtime/logging/SpdlogSink.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/models/engagement/TrackEngagementRequest.h"
#include "shared/services/ApiUrlBuilder.h"
#include "shared/services/AuthService.h"
#include "shared/services/EngagementTrackingService.h"
#include "shared/services/IPushNotificationService.h"
#include "shared/services/IPushPromptCoordinator.h"
#include "shared/services/JwtAuthorizationHandler.h"
#include "support/shared/FakeAuthStateNotifier.h"
#include "support/shared/FakeDeviceInfoService.h"
#include "support/shared/FakeTokenStorage.h"

namespace Velmora::Shared::Testing {

// Payload of the tracking test. Boost.Describe finds the description by argument-dependent lookup,
// so the macro has to stand in the struct's own namespace. It records the member names as written,
// which is why the test expects "From" and "Page" in the JSON.
struct CitationOpened {
    std::string From;
    int Page = 0;
};
BOOST_DESCRIBE_STRUCT(CitationOpened, (), (From, Page))

namespace {

using namespace std::chrono_literals;
using Runtime::HttpStatusCode;
using Services::ApiRoutes;
using Services::AuthService;

constexpr std::string_view Password = "Velmora-dev-1";

std::filesystem::path SourceDir() {
    // The environment variable wins over the path compiled in, so a test runner can point the
    // executable at another source tree.
    const char* fromTestRunner = std::getenv("VELMORA_SOURCE_DIR");
    return fromTestRunner != nullptr ? fromTestRunner : VELMORA_SOURCE_DIR_DEFAULT;
}

// A loopback port on which nothing listens: bound once, then closed.
int ClosedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The address starts zeroed, so its port is 0 and bind lets the system choose a free one;
    // getsockname then reads the choice back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // The port in the address is in network byte order and must be turned into the host's before
    // it goes into a URL.
    return ntohs(address.sin_port);
}

// Force sends this text as the route and Requests looks its counter up by it, so both depend on
// the same spelling: method, space, path.
std::string RouteKey(const Services::ApiRoute& route) {
    return std::string(route.Method) + " /api/v1/" + std::string(route.Template);
}

// The dev server with its test controls, one for the whole executable.
class DevServerFixture {
public:
    // Port 0 leaves the choice of port to the system, so the number that Start returns is the one
    // to use in addresses. Without TestControl the /test-control routes, on which the fixture
    // relies, would be missing.
    DevServerFixture() {
        DevServer::DevServerOptions options;
        options.Port = 0;
        options.TestControl = true;
        options.DataFolder = SourceDir() / "tools/devserver/data";
        server_ = std::make_unique<DevServer::DevServer>(options);
        port_ = server_->Start();
    }

    std::string BaseAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // A request to a /test-control route; the answer's body.
    std::string Control(const std::string& method, const std::string& path,
                        const std::string& body = "{}") const {
        httplib::Client client("127.0.0.1", port_);
        auto result = method == "GET" ? client.Get(path.c_str())
                                      : client.Post(path.c_str(), body, "application/json");
        // An empty result means that no answer came, so it is tested before the status is read.
        // The failure is recorded without ending the test, and the caller goes on with an empty
        // body, which Requests and Session cannot parse.
        if (!result || result->status >= 300) {
            ADD_FAILURE() << method << ' ' << path << " failed";
            return {};
        }
        return result->body;
    }

    // Overrides the answer to the next `times` requests of a route; later ones get the server's
    // own answer again. Status 0 goes with a delay in the shared-refresh test, where the real
    // answer is wanted, just later. The JSON is joined by hand, so the route key must not hold
    // characters that need escaping.
    void Force(const Services::ApiRoute& route, int status, int times = 1, int delayMs = 0) const {
        Control("POST", "/test-control/force",
                R"({"route":")" + RouteKey(route) + R"(","status":)" + std::to_string(status) +
                    R"(,"times":)" + std::to_string(times) + R"(,"delayMs":)" +
                    std::to_string(delayMs) + "}");
    }

    int Requests(const Services::ApiRoute& route) const {
        const auto counts = boost::json::parse(Control("GET", "/test-control/requests"));
        // A route that has not been requested has no entry and counts as 0. The counts run on
        // within a test: the retry test reads 2 and later 4 for the same route.
        const auto* count = counts.as_object().if_contains(RouteKey(route));
        return count != nullptr ? static_cast<int>(count->as_int64()) : 0;
    }

    // A session of the sample user whose access token lives `accessSeconds` (negative: expired).
    Models::Auth::LoginResponse Session(int accessSeconds) const {
        return Runtime::JsonSerializer::Deserialize<Models::Auth::LoginResponse>(
            Control("POST", "/test-control/session",
                    R"({"userName":"member","accessTokenSeconds":)" +
                        std::to_string(accessSeconds) + "}"),
            Runtime::JsonOptions::Web());
    }

private:
    std::unique_ptr<DevServer::DevServer> server_;
    int port_ = 0;
};

DevServerFixture& Server() {
    // Built on the first call, by the SetUp of the first test that runs, and kept until the
    // process ends, so the port stays the same for all tests.
    static DevServerFixture server;
    return server;
}

// The services as the composition root wires them: the token store, path table and device
// service process-wide, AuthService per scope on the plain client, and the authenticated client
// whose handler chain holds JwtAuthorizationHandler with an AuthService of the chain's own scope.
class AuthIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, so forced answers left over and request counts of the previous
        // test do not reach this one.
        Server().Control("POST", "/test-control/reset");
        root = Compose(Server().BaseAddress());
        page.emplace(root->CreateScope());
        pageAuth = page->Provider().GetRequiredService<AuthService>();
    }

    // Can be called again within a test: the offline check builds a second container with another
    // address over the same store, notifier and path table. The AuthService factory captures the
    // fixture, which must outlive the containers.
    std::shared_ptr<Runtime::ServiceProvider> Compose(const std::string& baseAddress) {
        Runtime::ServiceCollection services;
        services.AddSingleton<Services::ITokenStorage>(store);
        services.AddSingleton<Services::IAuthStateNotifier>(notifier);
        services.AddSingleton<Services::IDeviceInfoService>(
            std::make_shared<FakeDeviceInfoService>());
        services.AddSingleton<Services::IApiUrlBuilder>(urls);
        services.AddScoped<Services::TokenManager>();
        // The plain client has no message handler, so the requests AuthService sends, a refresh
        // among them, do not run through JwtAuthorizationHandler, which itself holds an
        // AuthService.
        services.AddScoped<AuthService>([this](Runtime::ServiceProvider& provider) {
            auto service = std::make_shared<AuthService>(
                provider.GetRequiredService<Runtime::IHttpClientFactory>()->CreateClient("plain"),
                provider.GetRequiredService<Services::ITokenStorage>(),
                provider.GetRequiredService<Services::TokenManager>(),
                provider.GetRequiredService<Services::IApiUrlBuilder>(), "desktop",
                provider.GetRequiredService<Services::IDeviceInfoService>(),
                provider.GetRequiredService<Services::IAuthStateNotifier>(),
                logs->CreateLogger("Velmora::Shared::Services::AuthService"));
            // Every AuthService built here, for whichever scope, is subscribed to the same
            // counter, so `failures` shows whether several instances raised the event for one
            // refusal. The lock protects the list when services are built at the same time.
            std::lock_guard lock(mutex_);
            subscriptions_.push_back(service->OnAuthenticationFailed().SubscribeAsync([this] {
                ++failures;
                return Runtime::CompletedTask();
            }));
            return service;
        });
        services.AddTransient<Services::JwtAuthorizationHandler>();
        // Reports go out through the authenticated client and so pass JwtAuthorizationHandler,
        // with its token check and its retry.
        services.AddScoped<Services::IEngagementTrackingService>(
            [](Runtime::ServiceProvider& provider) {
                return std::make_shared<Services::EngagementTrackingService>(
                    provider.GetRequiredService<Runtime::IHttpClientFactory>()->CreateClient(
                        "authenticated"),
                    provider.GetRequiredService<Services::IApiUrlBuilder>());
            });
        Runtime::HttpClientFactoryOptions clients;
        // The address is captured by value because the factory calls this after Compose has
        // returned, when the caller's temporary string is gone.
        auto setBase = [baseAddress](Runtime::HttpClient& client) {
            client.SetBaseAddress(baseAddress);
        };
        clients.AddClient("plain").ConfigureHttpClient(setBase);
        clients.AddClient("authenticated")
            .ConfigureHttpClient(setBase)
            .AddHttpMessageHandler<Services::JwtAuthorizationHandler>();
        Runtime::HttpClientFactory::AddTo(services, std::move(clients));
        return services.BuildServiceProvider();
    }

    std::shared_ptr<Runtime::HttpClient> AuthenticatedClient() {
        return root->GetRequiredService<Runtime::IHttpClientFactory>()->CreateClient(
            "authenticated");
    }

    // Drives the loop until the task is done, for at most 20 seconds, and hands back its result. A
    // test may create several tasks first and pass them in one after the other, as the
    // shared-refresh test does with its four callers.
    template <class T>
    T Run(const Runtime::Task<T>& task) {
        return loop.RunUntilComplete(task, 20s);
    }

    // Puts a session straight into the store without a sign-in, so a test can choose an expired
    // access token or a refresh token the server will refuse.
    void Store(const Models::Auth::LoginResponse& session) {
        Run(store->StoreTokensAsync(session));
    }

    // Members are destroyed in reverse order of declaration: the subscriptions first, then the
    // page's service and scope, then the root provider, and the loop last. Keep that order when
    // adding members, since the later ones may still use the earlier.
    Runtime::RunLoopDispatcher loop;
    // Every level enabled; a test adds the sinks it reads.
    std::shared_ptr<Runtime::LoggerFactory> logs = [] {
        auto factory = std::make_shared<Runtime::LoggerFactory>();
        factory->SetMinimumLevel(Runtime::LogLevel::Trace);
        return factory;
    }();
    std::shared_ptr<FakeTokenStorage> store = std::make_shared<FakeTokenStorage>();
    std::shared_ptr<FakeAuthStateNotifier> notifier = std::make_shared<FakeAuthStateNotifier>();
    std::shared_ptr<Services::ApiUrlBuilder> urls =
        std::make_shared<Services::ApiUrlBuilder>(Models::Configuration::ApiConfiguration{});
    // Counts OnAuthenticationFailed over all AuthService instances of the test's containers.
    int failures = 0;
    std::shared_ptr<Runtime::ServiceProvider> root;
    std::optional<Runtime::ServiceScope> page;
    std::shared_ptr<AuthService> pageAuth;

private:
    std::mutex mutex_;
    std::vector<Runtime::EventSubscription> subscriptions_;
};

// The notification permission prompt resolves both push services as optional ones; the desktop
// registers neither, so it finds none and never shows.
TEST_F(AuthIntegrationTest, ThePushServicesAreOptionalAndAbsent) {
    EXPECT_EQ(page->Provider().GetService<Services::IPushPromptCoordinator>(), nullptr);
    EXPECT_EQ(page->Provider().GetService<Services::IPushNotificationService>(), nullptr);
}

TEST_F(AuthIntegrationTest, SignInStoresTheThreeValues) {
    const auto result = Run(pageAuth->LoginAsync("member", std::string(Password)));

    ASSERT_TRUE(result.Success) << result.ErrorMessage.value_or("");
    const auto stored = store->Snapshot();
    EXPECT_EQ(stored.UserId, "1001");
    EXPECT_FALSE(stored.RefreshToken.value_or("").empty());
    EXPECT_FALSE(stored.AccessToken.value_or("").empty());
    EXPECT_EQ(notifier->NotificationCount(), 1);
    // The claims the dev server signs are the ones the client reads.
    EXPECT_EQ(Run(pageAuth->GetFirstNameAsync()), "Alex");
    EXPECT_EQ(Run(pageAuth->GetFullNameAsync()), "Alex Morgan");
    EXPECT_EQ(Run(pageAuth->GetUserIdAsync()), "1001");
    EXPECT_EQ(Run(pageAuth->GetPersonaAsync()), "physician");
    EXPECT_TRUE(Run(pageAuth->HasAcceptedRequiredAgreementsAsync()));
    EXPECT_TRUE(Run(pageAuth->HasUnreadAnnouncementsAsync()));
}

TEST_F(AuthIntegrationTest, RefusedSignInsCarryTheServerMessage) {
    const auto login = Run(pageAuth->LoginAsync("member", "wrong password"));
    EXPECT_FALSE(login.Success);
    EXPECT_EQ(login.ErrorMessage, "Invalid user name or password.");

    Models::Auth::CreateAccountRequest account;
    account.Email = "member@example.org";
    account.Password = account.ConfirmPassword = "long enough 1";
    const auto taken = Run(pageAuth->CreateAccountAsync(account));
    EXPECT_EQ(taken.ErrorMessage, "An account with this e-mail address already exists.");
    account.Password = "short";
    EXPECT_EQ(Run(pageAuth->CreateAccountAsync(account)).ErrorMessage,
              "The password must be at least 8 characters long.");
    // The account still has the password that was just refused as too short, so a rate limit
    // result can come just from the forced 429.
    Server().Force(ApiRoutes::AuthCreateAccount, 429);
    EXPECT_TRUE(Run(pageAuth->CreateAccountAsync(account)).IsRateLimited);

    // The address does not belong to the organisation's domain; the next test signs in to the same
    // organisation with an address at northside.example.
    EXPECT_FALSE(
        Run(pageAuth->DomainLoginAsync("someone@elsewhere.example", "northside-health", {}, {}, {}))
            .Success);
    EXPECT_FALSE(Run(pageAuth->LoginWithImisRefreshTokenAsync("not-a-member-token")));
    // None of the six refused attempts may have written to the store, not even for a moment, which
    // a look at the tokens alone would miss.
    EXPECT_EQ(store->Snapshot().StoreCount, 0);
}

TEST_F(AuthIntegrationTest, OtherSignInsStartASession) {
    Models::Auth::CreateAccountRequest account;
    account.FirstName = "Robin";
    account.Email = "robin." + std::to_string(std::rand()) + "@example.org";
    account.Password = account.ConfirmPassword = "a long password";
    EXPECT_TRUE(Run(pageAuth->CreateAccountAsync(account)).Success);
    // Each sign-in in this test replaces the session before it, so the claim read after it must
    // belong to the newest user: Robin, then Sam, then the member IM-100234.
    EXPECT_EQ(Run(pageAuth->GetFirstNameAsync()), "Robin");

    EXPECT_TRUE(
        Run(pageAuth->DomainLoginAsync("sam@northside.example", "northside-health", "Sam", {}, {}))
            .Success);
    EXPECT_EQ(Run(pageAuth->GetEmailAsync()), "sam@northside.example");

    EXPECT_TRUE(Run(pageAuth->LoginWithImisRefreshTokenAsync("dev-imis-token-1")));
    EXPECT_EQ(Run(pageAuth->GetExternalUserIdAsync()), "IM-100234");
}

TEST_F(AuthIntegrationTest, AnExpiredTokenIsRefreshedOnceWhenEveryoneAsksAtOnce) {
    // The access token ran out a minute ago, but the refresh token beside it is still accepted.
    Store(Server().Session(-60));
    // Hold the refresh answer back so that all callers find the token expired meanwhile.
    Server().Force(ApiRoutes::AuthRefresh, 0, 1, 300);
    // This service comes from the root provider and pageAuth from the page scope, while the
    // client's handler holds a third. The refresh must therefore be shared between instances, not
    // just between calls on one object.
    const auto containerAuth = root->GetRequiredService<AuthService>();
    auto client = AuthenticatedClient();

    // All four calls start before the loop first runs. If each refreshed for itself, the server
    // would count more than one refresh, and since a refresh token works once, the later ones
    // would be refused and would clear the store.
    auto layout = pageAuth->RefreshTokenAsync(false);
    auto pipeline = client->GetAsync(urls->InAppEventsVisible());
    auto component = pageAuth->GetFirstNameAsync();
    auto app = containerAuth->IsAuthenticatedAsync();

    EXPECT_TRUE(Run(layout));
    EXPECT_EQ(Run(pipeline)->StatusCode(), HttpStatusCode::OK);
    EXPECT_EQ(Run(component), "Alex");
    EXPECT_TRUE(Run(app));
    EXPECT_EQ(Server().Requests(ApiRoutes::AuthRefresh), 1);
    EXPECT_EQ(failures, 0);
}

TEST_F(AuthIntegrationTest, ARefreshRefusedWith401ClearsTheStoreAndRaisesTheEventOnce) {
    auto session = Server().Session(-60);
    // The server does not accept this token and answers 401. As the access token has expired,
    // IsAuthenticatedAsync has to try the refresh and meets that answer.
    session.RefreshToken = "revoked-long-ago";
    Store(session);

    EXPECT_FALSE(Run(pageAuth->IsAuthenticatedAsync()));

    const auto stored = store->Snapshot();
    // True if at least one of the three values is left, so the check needs all of them gone.
    EXPECT_FALSE(stored.AccessToken || stored.RefreshToken || stored.UserId);
    EXPECT_EQ(failures, 1);
    // Afterwards the pipeline answers locally.
    EXPECT_EQ(Run(AuthenticatedClient()->GetAsync(urls->InAppEventsVisible()))->StatusCode(),
              HttpStatusCode::Unauthorized);
    // Both counts show that the second 401 was made on the client: with an empty store neither a
    // refresh nor the request itself went out. It raises no further event either.
    EXPECT_EQ(Server().Requests(ApiRoutes::AuthRefresh), 1);
    EXPECT_EQ(Server().Requests(ApiRoutes::InAppEventsVisible), 0);
    EXPECT_EQ(failures, 1);
}

TEST_F(AuthIntegrationTest, ARefreshAnswered500KeepsTheTokens) {
    const auto session = Server().Session(-60);
    Store(session);
    // Forced for one request. A 401 says that the refresh token is dead, while a 500 says nothing
    // about it, so the session must survive and the second attempt below reaches the real answer.
    Server().Force(ApiRoutes::AuthRefresh, 500);

    EXPECT_FALSE(Run(pageAuth->RefreshTokenAsync(false)));

    const auto stored = store->Snapshot();
    EXPECT_EQ(stored.AccessToken, session.AccessToken);
    EXPECT_EQ(stored.RefreshToken, session.RefreshToken);
    EXPECT_EQ(stored.UserId, session.UserId);
    EXPECT_EQ(failures, 0);
    // The next request tries again with the same refresh token.
    EXPECT_TRUE(Run(pageAuth->RefreshTokenAsync(false)));
}

TEST_F(AuthIntegrationTest, ARefreshTokenWorksOnceAndNotAfterSignOut) {
    Store(Server().Session(900));
    const std::string first = *store->Snapshot().RefreshToken;
    // The argument true refreshes although the access token still has 900 seconds to live.
    EXPECT_TRUE(Run(pageAuth->RefreshTokenAsync(true)));
    const std::string second = *store->Snapshot().RefreshToken;
    EXPECT_NE(second, first);

    EXPECT_TRUE(Run(pageAuth->RevokeTokenAsync()));
    EXPECT_FALSE(store->Snapshot().RefreshToken.has_value());
    EXPECT_FALSE(pageAuth->IsLogoutInProgress());

    // The first token was used up by the refresh and the second was ended by the sign-out. Each is
    // stored beside a new access token and refused, which raises one event per round: 2 in all, so
    // the sign-out itself raised none.
    for (const std::string& used : {first, second}) {
        auto session = Server().Session(-60);
        session.RefreshToken = used;
        Store(session);
        EXPECT_FALSE(Run(pageAuth->RefreshTokenAsync(true)));
    }
    EXPECT_EQ(failures, 2);
}

TEST_F(AuthIntegrationTest, ThePipelineRetriesOnceAfterA401AndPassesTheSecondAnswerThrough) {
    // The token is valid for 900 seconds, so the 401 answers below come from Force alone and call
    // for no refresh.
    Store(Server().Session(900));
    auto client = AuthenticatedClient();
    Models::Engagement::TrackEngagementRequest report;
    report.Events.push_back({7, "card_viewed", "card", R"({"Index":1})"});
    // Serialized with the same options as the control answer's contents, so the comparison below
    // is text against text. The server lists one body, as the attempt that was forced to 401 is
    // not recorded.
    const std::string body =
        Runtime::JsonSerializer::Serialize(report, Runtime::JsonOptions::Web());

    Server().Force(ApiRoutes::EngagementTrack, 401);
    const auto retried =
        Run(Runtime::HttpJson::PostAsJsonAsync(client, urls->EngagementTrack(), report));
    EXPECT_EQ(retried->StatusCode(), HttpStatusCode::NoContent);
    EXPECT_EQ(Server().Requests(ApiRoutes::EngagementTrack), 2);
    // The body went out again unchanged.
    EXPECT_EQ(Server().Control("GET", "/test-control/engagement"),
              Runtime::JsonSerializer::Serialize(std::vector<std::string>{body},
                                                 Runtime::JsonOptions::Web()));

    // Two forced answers cover the first try and its retry, so the caller sees the second 401 and
    // the count goes from 2 to 4. A third try would have met the normal answer and succeeded.
    Server().Force(ApiRoutes::EngagementTrack, 401, 2);
    const auto refused =
        Run(Runtime::HttpJson::PostAsJsonAsync(client, urls->EngagementTrack(), report));
    EXPECT_EQ(refused->StatusCode(), HttpStatusCode::Unauthorized);
    EXPECT_EQ(Server().Requests(ApiRoutes::EngagementTrack), 4);
    EXPECT_EQ(Server().Requests(ApiRoutes::AuthRefresh), 0);  // the token was still valid
}

TEST_F(AuthIntegrationTest, AToggleStoresTheNewAccessToken) {
    ASSERT_TRUE(Run(pageAuth->LoginAsync("member", std::string(Password))).Success);
    const auto before = store->Snapshot();

    EXPECT_TRUE(Run(pageAuth->SetGamificationEnabledAsync(false)));

    const auto after = store->Snapshot();
    // A toggle brings a new access token but leaves the refresh token alone, so the session goes
    // on.
    EXPECT_NE(after.AccessToken, before.AccessToken);
    EXPECT_EQ(after.RefreshToken, before.RefreshToken);
    EXPECT_FALSE(Run(pageAuth->IsGamificationEnabledAsync()));
    EXPECT_TRUE(Run(pageAuth->SetPersonaPromptingEnabledAsync(false)));
    EXPECT_FALSE(Run(pageAuth->IsPersonaPromptingEnabledAsync()));
    EXPECT_EQ(notifier->NotificationCount(), 1);  // the sign-in only

    EXPECT_TRUE(Run(pageAuth->SetGamificationEnabledAsync(true)));
    EXPECT_TRUE(Run(pageAuth->SetPersonaPromptingEnabledAsync(true)));
    EXPECT_TRUE(Run(pageAuth->IsGamificationEnabledAsync()));
}

TEST_F(AuthIntegrationTest, EventPagesAndTheContest) {
    Store(Server().Session(900));
    const auto events = Run(pageAuth->GetVisibleInAppEventsAsync());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Key, "zentra2026");
    // Without a language the English label comes back, with "es" the Spanish one, and an unknown
    // event gives no content instead of an exception.
    EXPECT_EQ(Run(pageAuth->GetInAppEventContentAsync("zentra2026", {}))->OpenChatCtaLabel,
              "Open the chat");
    EXPECT_EQ(Run(pageAuth->GetInAppEventContentAsync("zentra2026", "es"))->OpenChatCtaLabel,
              "Abrir el chat");
    EXPECT_FALSE(Run(pageAuth->GetInAppEventContentAsync("no-such-event", {})).has_value());

    // Declared before the subscription, whose handler refers to it, so it is destroyed after it.
    int badgeEvents = 0;
    auto subscription = pageAuth->OnBadgesEarned().Subscribe(
        [&](const std::vector<Models::Gamification::BadgeEarnedResult>&) { ++badgeEvents; });
    const auto status = Run(pageAuth->GetContestStatusAsync("zentra2026"));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->IsOpen);
    const bool enteredBefore = status->HasEntered;  // the sample user may have entered earlier
    const auto entry = Run(pageAuth->EnterContestAsync("zentra2026"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->Status, enteredBefore ? Models::Contest::ContestEntryStatus::AlreadyEntered
                                           : Models::Contest::ContestEntryStatus::Entered);
    EXPECT_EQ(Run(pageAuth->EnterContestAsync("zentra2026"))->Status,
              Models::Contest::ContestEntryStatus::AlreadyEntered);
    // The event belongs to the entry that really took place: 1 if this test made it, 0 if the user
    // had entered before. The repeated entry adds nothing.
    EXPECT_EQ(badgeEvents, enteredBefore ? 0 : 1);
    EXPECT_TRUE(Run(pageAuth->GetContestStatusAsync("zentra2026"))->HasEntered);
    EXPECT_FALSE(Run(pageAuth->EnterContestAsync("no-such-contest")).has_value());
}

TEST_F(AuthIntegrationTest, EngagementReachesTheServerAndNeverThrowsWhenItIsDown) {
    Store(Server().Session(900));
    auto tracker = page->Provider().GetRequiredService<Services::IEngagementTrackingService>();
    Run(tracker->TrackAsync("citation_opened", 12, std::string("citation-3"),
                            CitationOpened{"chat", 4}));
    // The server returns the raw bodies as a JSON array of strings, so the text is decoded twice:
    // first the list, then the report inside its first element. PayloadJson is again JSON text
    // within that report.
    const auto bodies = Runtime::JsonSerializer::Deserialize<std::vector<std::string>>(
        Server().Control("GET", "/test-control/engagement"), Runtime::JsonOptions::Web());
    ASSERT_EQ(bodies.size(), 1u);
    const auto received =
        Runtime::JsonSerializer::Deserialize<Models::Engagement::TrackEngagementRequest>(
            bodies[0], Runtime::JsonOptions::Web());
    ASSERT_EQ(received.Events.size(), 1u);
    EXPECT_EQ(received.Events[0].PayloadJson, R"({"From":"chat","Page":4})");
    EXPECT_EQ(received.Events[0].MessageId, 12);

    Server().Force(ApiRoutes::EngagementTrack, 500);
    EXPECT_NO_THROW(Run(tracker->TrackRawAsync("card_viewed", {}, {}, {})));

    // A server that is not there.
    auto offline = Compose("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
    // This container shares the store with the first, so it finds the same valid session; what
    // differs is that nothing answers at its address.
    auto scope = offline->CreateScope();
    auto offlineTracker =
        scope.Provider().GetRequiredService<Services::IEngagementTrackingService>();
    // The task is kept so that its final state can be checked as well: the failed delivery must
    // end as a success, not as a fault that was merely not rethrown.
    const auto task = offlineTracker->TrackRawAsync("card_viewed", 1, "card", "{}");
    EXPECT_NO_THROW(Run(task));
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

// With every level enabled and the console sink the application uses, the session client's
// log lines reach standard error, and no password or token is among them.
TEST_F(AuthIntegrationTest, NoSecretReachesStandardOutput) {
    // Both streams are redirected from here until the captured text is fetched. Results are
    // therefore kept in variables and checked afterwards, as an assertion that returned early
    // would leave the capture running.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto console = Runtime::SpdlogSink::Console();
    logs->AddSink(console);
    const bool signedIn = Run(pageAuth->LoginAsync("member", std::string(Password))).Success;
    // Both snapshots are taken along the way because the refresh replaces the tokens and the
    // sign-out clears them. The calls cover a good and a refused sign-in, a good and a failed
    // refresh, and a sign-out.
    const auto session = store->Snapshot();
    Run(pageAuth->RefreshTokenAsync(true));
    const auto refreshed = store->Snapshot();
    Run(pageAuth->LoginAsync("member", "wrong-password-xyz"));
    Server().Force(ApiRoutes::AuthRefresh, 500);
    Run(pageAuth->RefreshTokenAsync(true));
    Run(pageAuth->RevokeTokenAsync());
    // Flushed and removed before the text is fetched, so that no line is still waiting in the sink
    // and none is added later.
    logs->Flush();
    logs->RemoveSink(console);
    const std::string output =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    // Has to end the test on failure, since without a session the optional tokens read below would
    // be empty.
    ASSERT_TRUE(signedIn);
    // These two checks show that log lines did arrive; with no output at all, the search for
    // secrets would pass without proving anything.
    EXPECT_NE(output.find("Velmora::Shared::Services::AuthService"), std::string::npos) << output;
    EXPECT_NE(output.find("refused"), std::string::npos) << output;
    for (const std::string& secret :
         {std::string(Password), std::string("wrong-password-xyz"), *session.AccessToken,
          *session.RefreshToken, *refreshed.AccessToken, *refreshed.RefreshToken}) {
        // Compares positions and does not print the output, so a failure here does not copy the
        // secret into the test report.
        EXPECT_EQ(output.find(secret), std::string::npos);
    }
}

}  // namespace
}  // namespace Velmora::Shared::Testing
