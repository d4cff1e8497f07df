/*
 * Checks how a stored token becomes an authentication state, with a fake token store behind an
 * auth service that is created lazily. A test fills the rig, builds a provider and runs its tasks
 * on the run-loop dispatcher until they complete. The outcome is read in three places: the
 * returned state, the user held by the error reporting client, and the count of hub notifications
 * raised through the data transfer service. The rig has to be filled before the first state
 * request, because that request is what makes the factory ask it for a service.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "HostTestSupport.h"
#include "host/services/DesktopAuthenticationStateProvider.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "shared/auth/AuthTestSupport.h"
#include "support/shared/FakeAppStorage.h"
#include "ui/shell/services/LocalizationServiceDesktop.h"

namespace Velmora::Host::Services {
namespace {

using Components::AuthenticationState;
using Shared::Testing::MakeToken;

class AuthenticationStateProviderTest : public ::testing::Test {
protected:
    std::shared_ptr<DesktopAuthenticationStateProvider> NewProvider(
        std::function<std::shared_ptr<Shared::Services::AuthService>()> create) {
        // The lazy holder is kept in the fixture as well, so a test can ask whether the service
        // was created. Each call replaces it, so it belongs to the newest provider.
        lazy = std::make_shared<DesktopAuthenticationStateProvider::LazyAuthService>(
            std::move(create));
        return std::make_shared<DesktopAuthenticationStateProvider>(lazy, dataTransfer,
                                                                    errorReporting);
    }
    std::shared_ptr<DesktopAuthenticationStateProvider> NewProvider() {
        // The lambda runs when the service is first needed, not here. It captures the fixture,
        // which outlives the providers of a test.
        return NewProvider([this] { return rig.NewService(); });
    }
    AuthenticationState StateOf(DesktopAuthenticationStateProvider& provider) {
        return dispatcher.RunUntilComplete(provider.GetAuthenticationStateAsync());
    }

    Runtime::RunLoopDispatcher dispatcher;
    Shared::Testing::AuthServiceRig rig;
    Testing::TempFolder folder;
    std::shared_ptr<ErrorReporting::ErrorReportingClient> errorReporting =
        std::make_shared<ErrorReporting::ErrorReportingClient>(
            ErrorReporting::ErrorReportingOptions{}, nullptr);
    std::shared_ptr<DesktopAuthenticationStateProvider::LazyAuthService> lazy;
    std::shared_ptr<Shared::Testing::FakeAppStorage> storage =
        std::make_shared<Shared::Testing::FakeAppStorage>();
    std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer =
        std::make_shared<UI::Shared::Services::DataTransferService>(
            storage, std::make_shared<Desktop::Services::LocalizationServiceDesktop>(storage));
    int hubNotifications = 0;
    // Members are initialised in the order of declaration, so dataTransfer exists by now. Being
    // last, the subscription is destroyed first, before the counter that its handler increments.
    Runtime::EventSubscription hubSubscription =
        dataTransfer->OnAuthenticationChanged.Subscribe([this] { ++hubNotifications; });
};

TEST_F(AuthenticationStateProviderTest, NobodyStoredIsAnonymousAndClearsTheReportedUser) {
    auto provider = NewProvider();
    // Building the provider alone must not create the service; the first state request does.
    EXPECT_FALSE(lazy->IsValueCreated());
    // A user left from before makes the final check meaningful: the anonymous path has to clear
    // it, not merely leave it unset.
    errorReporting->SetUser("earlier-user");

    const auto state = StateOf(*provider);
    EXPECT_TRUE(lazy->IsValueCreated());
    EXPECT_FALSE(state.User->IsAuthenticated());
    EXPECT_TRUE(state.User->Claims().empty());
    EXPECT_EQ(errorReporting->User(), std::nullopt);
}

TEST_F(AuthenticationStateProviderTest, ATokenGivesOneClaimPerEntryAndOnlyTheUserIdIsReported) {
    // The last case has an email but no "sub", so nothing is reported: the email must not stand in
    // for the user id.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"("sub":"user-9","email":"ann@example.org","name":"Ann Lee")", "user-9"},
        {R"("sub":"user-9","name":"Ann Lee")", "user-9"},
        {R"("email":"ann@example.org")", std::nullopt},
    };
    for (const auto& [members, reportedUser] : cases) {
        SCOPED_TRACE(members);
        // The store changes with each case while the error reporting client stays. The third case
        // therefore also shows that "user-9", set by the second, is cleared.
        rig.Store = std::make_shared<Shared::Testing::FakeTokenStorage>(MakeToken(members),
                                                                        "refresh", "user-9");
        auto provider = NewProvider();
        const auto state = StateOf(*provider);

        EXPECT_TRUE(state.User->IsAuthenticated());
        EXPECT_EQ(state.User->Identity().AuthenticationType(),
                  DesktopAuthenticationStateProvider::AuthenticationType);
        // The expected claims come from a second service over the same store, so the test follows
        // the token parsing and checks only that the provider carries the claims over.
        const auto claims = rig.NewService()->GetClaimsFromTokenAsync().Result();
        // The size catches added or dropped claims, which the lookups below would miss.
        EXPECT_EQ(state.User->Claims().size(), claims.size());
        for (const auto& [type, value] : claims) {
            EXPECT_EQ(state.User->FindFirstValue(type), value) << type;
        }
        EXPECT_EQ(errorReporting->User(), reportedUser);
    }
}

TEST_F(AuthenticationStateProviderTest, AFailureOnTheWayIsAnonymous) {
    // The store holds a token that would sign in, so the anonymous result can come only from the
    // throwing factory.
    rig.Store = std::make_shared<Shared::Testing::FakeTokenStorage>(MakeToken(R"("sub":"u")"),
                                                                    "refresh", "u");
    auto provider = NewProvider([]() -> std::shared_ptr<Shared::Services::AuthService> {
        throw std::runtime_error("no session client");
    });
    errorReporting->SetUser("u");
    EXPECT_FALSE(StateOf(*provider).User->IsAuthenticated());
    EXPECT_EQ(errorReporting->User(), std::nullopt);
}

TEST_F(AuthenticationStateProviderTest, ANotificationReachesTheFrameworkThenTheHubOnce) {
    rig.Store = std::make_shared<Shared::Testing::FakeTokenStorage>(MakeToken(R"("sub":"u")"),
                                                                    "refresh", "u");
    auto provider = NewProvider();
    std::vector<std::string> order;
    auto subscription = provider->AuthenticationStateChanged().Subscribe(
        [&](Runtime::Task<AuthenticationState> state) {
            order.push_back(state.Result().User->IsAuthenticated() ? "framework: signed in"
                                                                   : "framework: anonymous");
            // Checked inside the handler, because a count taken afterwards could not tell which of
            // the two was notified first.
            EXPECT_EQ(hubNotifications, 0);
        });

    dispatcher.RunUntilComplete(provider->NotifyAuthenticationStateChangedAsync());

    // Comparing the whole vector also proves that the framework was notified exactly once.
    EXPECT_EQ(order, std::vector<std::string>{"framework: signed in"});
    EXPECT_EQ(hubNotifications, 1);
}

}  // namespace
}  // namespace Velmora::Host::Services
