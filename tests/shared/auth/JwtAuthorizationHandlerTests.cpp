/*
 * Checks how the authorization handler attaches the stored access token, refreshes it and retries
 * after a 401. Requests run from client through handler to api, which plays the protected API,
 * while the refresh calls of session go to the separate rig.Server. Counting requests on the two
 * fakes shows whether a token was refreshed, a request was retried or nothing left the process.
 * The failures counter tells a session that ended from an ordinary 401.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/http/StringContent.h"
#include "shared/auth/AuthTestSupport.h"
#include "shared/services/JwtAuthorizationHandler.h"

namespace Velmora::Shared::Testing {
namespace {

using namespace std::chrono_literals;

class JwtAuthorizationHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        handler->SetInnerHandler(api);
        client->SetBaseAddress("http://api.test/");
        // Counts authentication failures reported by the session, so that tests can assert both
        // that one was raised and that none was.
        subscription_ = session->OnAuthenticationFailed().SubscribeAsync([this] {
            ++failures;
            return Runtime::CompletedTask();
        });
    }

    std::shared_ptr<Runtime::HttpResponseMessage> Send(
        std::shared_ptr<Runtime::HttpRequestMessage> request) {
        return loop.RunUntilComplete(client->SendAsync(std::move(request)), 10s);
    }

    static std::shared_ptr<Runtime::HttpRequestMessage> Post(std::string body) {
        // The address is relative, so it resolves against the client's base address and counts as
        // the API's own origin.
        auto request = std::make_shared<Runtime::HttpRequestMessage>(Runtime::HttpMethod::Post,
                                                                     "api/v1/things");
        request->SetContent(std::make_shared<Runtime::StringContent>(std::move(body)));
        return request;
    }

    void StoreSession(const std::string& accessToken) {
        // Only the access token varies between tests; the refresh token and user id are fixed.
        loop.RunUntilComplete(
            rig.Store->StoreTokensAsync(Session(accessToken, "refresh-1", "1001")));
    }

    Runtime::RunLoopDispatcher loop;
    AuthServiceRig rig;  // its Server plays the session endpoints
    // Members are built in declaration order: session needs rig, handler needs session and client
    // needs handler.
    std::shared_ptr<Services::AuthService> session = rig.NewService();
    std::shared_ptr<FakeHttpHandler> api = std::make_shared<FakeHttpHandler>();
    std::shared_ptr<Services::JwtAuthorizationHandler> handler =
        std::make_shared<Services::JwtAuthorizationHandler>(session);
    std::shared_ptr<Runtime::HttpClient> client = std::make_shared<Runtime::HttpClient>(handler);
    int failures = 0;

private:
    Runtime::EventSubscription subscription_;
};

TEST_F(JwtAuthorizationHandlerTest, NobodySignedInGetsALocal401) {
    // With an empty store the handler makes the 401 itself. It must still link the response to its
    // request, and it raises no failure because there was no session to lose.
    auto request = Post("{}");
    const auto response = Send(request);
    EXPECT_EQ(response->StatusCode(), Runtime::HttpStatusCode::Unauthorized);
    EXPECT_EQ(response->RequestMessage(), request);
    EXPECT_TRUE(api->Requests().empty());
    EXPECT_TRUE(rig.Server->Requests().empty());
    EXPECT_EQ(failures, 0);
}

TEST_F(JwtAuthorizationHandlerTest, AnExpiredTokenIsRefreshedBeforeTheRequestGoesOut) {
    StoreSession(ExpiredToken());
    const std::string fresh = MakeToken(R"("sub":"1001")");
    rig.Server->SetResponder([&](const SentRequest&) {
        return FakeAnswer{200, SessionJson(fresh, "refresh-2", "1001")};
    });
    api->SetResponder([](const SentRequest&) { return FakeAnswer{200, "ok"}; });
    auto request = Post("{}");
    // A header already on the request must be replaced by the fresh token, not kept.
    request->Headers().Set("Authorization", "Basic c3RhbGU=");

    EXPECT_EQ(Send(request)->StatusCode(), Runtime::HttpStatusCode::OK);

    // One refresh and one API call together show that the expired token was never tried against
    // the API.
    EXPECT_EQ(rig.Server->Requests().size(), 1u);
    ASSERT_EQ(api->Requests().size(), 1u);
    EXPECT_EQ(api->Requests()[0].Authorization, "Bearer " + fresh);
}

TEST_F(JwtAuthorizationHandlerTest, TheTokenGoesOnlyToTheApiOrigin) {
    StoreSession(MakeToken());
    api->SetResponder([](const SentRequest&) { return FakeAnswer{200, "ok"}; });
    const std::pair<std::string, std::string> cases[] = {
        {"api/v1/things", "bearer"},
        {"http://api.test/other", "bearer"},
        {"http://API.test:80/other", "bearer"},
        {"https://api.test/other", ""},
        {"http://api.test:8080/other", ""},
        {"http://files.example.org/report.pdf", ""},
        {"http://api.test.example.org/", ""},
    };
    for (const auto& [uri, expected] : cases) {
        // api keeps its requests across all cases, so each case checks that the list grew by one.
        const auto before = api->Requests().size();
        const auto request =
            std::make_shared<Runtime::HttpRequestMessage>(Runtime::HttpMethod::Get, uri);
        EXPECT_EQ(Send(request)->StatusCode(), Runtime::HttpStatusCode::OK) << uri;
        ASSERT_EQ(api->Requests().size(), before + 1) << uri;
        // A missing header becomes an empty string, which fails the Bearer test just as the cases
        // without a token expect.
        const auto sent = api->Requests().back().Authorization.value_or("");
        EXPECT_EQ(sent.starts_with("Bearer "), expected == "bearer") << uri << ": " << sent;
    }
}

TEST_F(JwtAuthorizationHandlerTest, AServer401IsRetriedOnceAndTheSecondAnswerPassesThrough) {
    // The retry may succeed, be refused again or fail; 401 as the second answer shows that there
    // is no third attempt.
    for (const int second : {200, 401, 500}) {
        StoreSession(MakeToken());
        // A new fake for each round starts the recorded list at zero, so sent[0] is the first
        // attempt. The handler must be pointed at it, since it still holds the previous one.
        api = std::make_shared<FakeHttpHandler>();
        handler->SetInnerHandler(api);
        int calls = 0;
        api->SetResponder([&](const SentRequest&) {
            // Braced initializers are evaluated left to right, so calls is raised before the text
            // reads it: the first reply is 401 with "answer 1", the next is second with "answer
            // 2".
            return FakeAnswer{++calls == 1 ? 401 : second, "answer " + std::to_string(calls)};
        });

        const auto response = Send(Post(R"({"payload":"kept"})"));

        EXPECT_EQ(static_cast<int>(response->StatusCode()), second);
        EXPECT_EQ(loop.RunUntilComplete(response->Content()->ReadAsStringAsync()), "answer 2");
        const auto sent = api->Requests();
        ASSERT_EQ(sent.size(), 2u) << second;
        EXPECT_EQ(sent[0].Message, sent[1].Message);  // the same request object, sent again
        // The content must be readable again after the first send, or the retry would go out with
        // an empty body.
        EXPECT_EQ(sent[1].Body, R"({"payload":"kept"})");
        EXPECT_EQ(sent[1].Authorization, sent[0].Authorization);
        // The stored token is still valid, so the refresh had nothing to do.
        EXPECT_TRUE(rig.Server->Requests().empty());
    }
}

TEST_F(JwtAuthorizationHandlerTest, A401ForATokenThatExpiredOnTheWayRenewsTheSessionOnce) {
    struct Case {
        int RefreshStatus;
        int Status;            // what the caller receives
        std::size_t ApiCalls;  // the retry goes out only after a renewed session
        int Failures;
    };
    // In the first case the API answers 401, the refresh succeeds and the retry returns 200,
    // making two API calls. In the second the refresh is refused, so the caller gets 401 after one
    // API call and one failure is raised.
    const Case cases[] = {{200, 200, 2, 0}, {401, 401, 1, 1}};
    for (const auto& c : cases) {
        const std::string first = MakeToken();
        // The sub member keeps this token different from first even when both are made in the same
        // second; otherwise the header checks could not tell them apart.
        const std::string renewed = MakeToken(R"("sub":"1001")");
        StoreSession(first);
        failures = 0;
        api = std::make_shared<FakeHttpHandler>();
        handler->SetInnerHandler(api);
        int calls = 0;
        // This runs inside Send, so the token update below re-enters the loop that is already
        // running.
        api->SetResponder([&](const SentRequest&) {
            if (++calls > 1) return FakeAnswer{200, "ok"};
            // The token expires while the request is under way.
            loop.RunUntilComplete(rig.Store->UpdateAccessTokenAsync(ExpiredToken()));
            return FakeAnswer{401, ""};
        });
        rig.Server->SetResponder([&](const SentRequest&) {
            return FakeAnswer{c.RefreshStatus, SessionJson(renewed, "refresh-2", "1001")};
        });
        // rig.Server lives through both cases, so the refreshes are counted as a difference.
        const auto refreshesBefore = rig.Server->Requests().size();
        auto request = Post("{}");

        const auto response = Send(request);

        EXPECT_EQ(static_cast<int>(response->StatusCode()), c.Status) << c.RefreshStatus;
        EXPECT_EQ(response->RequestMessage(), request) << c.RefreshStatus;
        EXPECT_EQ(rig.Server->Requests().size() - refreshesBefore, 1u) << c.RefreshStatus;
        EXPECT_EQ(failures, c.Failures) << c.RefreshStatus;
        const auto sent = api->Requests();
        ASSERT_EQ(sent.size(), c.ApiCalls) << c.RefreshStatus;
        EXPECT_EQ(sent[0].Authorization, "Bearer " + first);
        if (c.ApiCalls == 2) {
            EXPECT_EQ(sent[1].Authorization, "Bearer " + renewed);
        } else {
            // A refused refresh must also remove the stored refresh token.
            EXPECT_FALSE(rig.Store->Snapshot().RefreshToken.has_value());
        }
    }
}

}  // namespace
}  // namespace Velmora::Shared::Testing
