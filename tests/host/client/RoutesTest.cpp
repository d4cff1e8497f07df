/*
 * Tests the router at three points: the guard that decides on each navigation, the deep links
 * handed over through the hub, and the page table that turns an address into page parameters. The
 * guard is called directly through Prevents, while the other router tests navigate or set a link
 * and then read the path the page ended on. The router must be rendered by Start before the guard
 * can be asked. Time is moved by hand, so the delay of a start link is checked to the millisecond.
 */
#include <gtest/gtest.h>

#include "ClientPageRig.h"
#include "host/components/Routes.h"
#include "host/errorreporting/ErrorReportingClient.h"
#include "host/services/DesktopAuthenticationStateProvider.h"
#include "runtime/tasks/CancellationToken.h"
#include "ui/answers/CitationRoute.h"
#include "ui/pages/ViewResource.h"

namespace Velmora::Desktop::Components {
namespace {

using Shared::Testing::MakeToken;
using Velmora::Components::LocationChangingContext;

class RoutesTest : public ::testing::Test {
protected:
    // The provider gets a function in place of the service, and that function reads rig.Service
    // when it is called, so it finds whatever the rig holds by then. It captures the fixture,
    // which must therefore outlive the calls.
    RoutesTest() {
        auto lazy =
            std::make_shared<Host::Services::DesktopAuthenticationStateProvider::LazyAuthService>(
                [this] { return rig.Service; });
        rig.AuthState = std::make_shared<Host::Services::DesktopAuthenticationStateProvider>(
            lazy, rig.Hub,
            std::make_shared<Host::ErrorReporting::ErrorReportingClient>(
                Host::ErrorReporting::ErrorReportingOptions{}, nullptr));
    }

    // The claim is written as JSON text, not as a boolean: true gives
    // "agreements_accepted":"true".
    void SignIn(bool agreementAccepted) {
        const std::string claims = std::string(R"("sub":"u1","agreements_accepted":")") +
                                   (agreementAccepted ? "true" : "false") + "\"";
        rig.StoreSession(MakeToken(claims));
    }

    Velmora::Components::Testing::TestRenderer& Start() {
        auto& page = rig.Start();
        routes = page.Render<Routes>();
        return page;
    }

    // The guard's decision for a target: prevented, and where the page went instead.
    bool Prevents(const std::string& target) {
        LocationChangingContext context("app://velmora/" + target, std::nullopt, false, {});
        // The guard is asynchronous and leaves its decision in the context, which is valid to read
        // once the task has completed.
        rig.Page->Dispatcher().RunUntilComplete(routes->GuardNavigation(context));
        return context.DidPreventNavigation();
    }

    Host::Testing::ClientPageRig rig;
    std::shared_ptr<Routes> routes;
};

TEST_F(RoutesTest, GuardOpensLoginAndPublicPagesByTheirFirstSegmentOnly) {
    SignIn(/*agreementAccepted=*/false);
    Start();
    // The first segment is compared whole and without case. "login-help" and "publications" merely
    // begin like an open page, "help/login" has the name in second place, and
    // "settings?next=agreement" has it in the query, so all four are prevented.
    const std::pair<const char*, bool> cases[] = {
        {"login", false},
        {"LOGIN", false},
        {"Login?returnUrl=%2Fsettings", false},
        {"/login/", false},
        {"public/terms", false},
        {"agreement", false},
        {"Agreement?step=2", false},
        {"settings", true},
        {"", true},
        {"help/login", true},
        {"login-help", true},
        {"settings?next=agreement", true},
        {"publications", true},
    };
    for (const auto& [target, prevented] : cases) {
        EXPECT_EQ(Prevents(target), prevented) << target;
    }
    // Preventing is half of the guard's work; the member must also have been sent to the
    // agreement.
    EXPECT_EQ(rig.Path(), "agreement");
}

TEST_F(RoutesTest, GuardLetsSignedOutUsersAndAcceptedMembersThrough) {
    Start();
    EXPECT_FALSE(Prevents("settings"));  // the authorising view redirects instead
    // The sign-in happens after the router has started, so the guard has to look at the current
    // session on each call.
    SignIn(/*agreementAccepted=*/true);
    EXPECT_FALSE(Prevents("settings"));
    EXPECT_FALSE(Prevents(""));
}

TEST_F(RoutesTest, TheLoginRouteAsksNothingOfTheSession) {
    // An expired token with a refresh token: any session question would ask the server.
    rig.StoreSession(Shared::Testing::ExpiredToken());
    Start();
    // The start may ask the server on its own account, so the count is taken after it and covers
    // the guard alone.
    const auto before = rig.Auth.Server->Requests().size();
    EXPECT_FALSE(Prevents("LoGiN"));
    EXPECT_EQ(rig.Auth.Server->Requests().size(), before);
}

TEST_F(RoutesTest, ProtectedAndUnknownAddressesLeadSignedOutUsersToTheLoginPage) {
    // One address belongs to a protected page and the other matches no page; a signed-out user
    // must not see a difference.
    for (const char* address : {"settings", "no/such/page"}) {
        SCOPED_TRACE(address);
        rig.Navigation->Initialize("app://velmora/", std::string("app://velmora/") + address);
        auto& page = Start();
        page.RunUntilIdle();
        EXPECT_EQ(rig.Path(), "login");
        EXPECT_NE(page.TryFind("[data-scope=login]"), nullptr);
        page.Remove(*routes);
    }
}

TEST_F(RoutesTest, SignedInMemberWithoutTheAgreementEndsOnTheAgreementRoute) {
    SignIn(/*agreementAccepted=*/false);
    auto& page = Start();
    page.RunUntilIdle();
    rig.Navigation->NavigateTo("settings");
    page.RunUntilIdle();
    EXPECT_EQ(rig.Path(), "agreement");
    EXPECT_NE(page.TryFind("[data-scope=agreement]"), nullptr);
}

TEST_F(RoutesTest, AStartDeepLinkIsFollowedAfter100MsOnlyWhenItIsAnAppRoute) {
    SignIn(/*agreementAccepted=*/true);
    // The last link starts with a slash like an app route, but two slashes name another host, so
    // checking the first character alone would let it through. A refused link leaves the path
    // empty.
    const std::pair<const char*, const char*> cases[] = {
        {"/settings", "settings"},
        {"https://elsewhere.example/", ""},
        {"//elsewhere.example/x", ""},
    };
    for (const auto& [link, landing] : cases) {
        SCOPED_TRACE(link);
        rig.Navigation->Initialize("app://velmora/", "app://velmora/");
        rig.Hub->SetPendingDeepLinkUrl(std::string(link));
        auto& page = Start();
        // The link is taken from the hub at the start, well before it is followed, so it cannot be
        // followed a second time.
        EXPECT_EQ(rig.Hub->PendingDeepLinkUrl().value_or(""), "");
        page.AdvanceTime(std::chrono::milliseconds(99));
        EXPECT_EQ(rig.Path(), "");
        page.AdvanceTime(std::chrono::milliseconds(1));
        EXPECT_EQ(rig.Path(), landing);
        page.Remove(*routes);
    }
}

TEST_F(RoutesTest, AStartDeepLinkStillWaitingWhenTheRouterIsRemovedGoesNowhere) {
    SignIn(/*agreementAccepted=*/true);
    rig.Hub->SetPendingDeepLinkUrl(std::string("/settings"));
    auto& page = Start();
    page.Remove(*routes);
    // With the test's own reference gone as well, the delay runs out for a router that may no
    // longer exist.
    routes.reset();
    page.AdvanceTime(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.Path(), "");
}

TEST_F(RoutesTest, DeepLinksReachTheRouterUntilItIsRemoved) {
    SignIn(/*agreementAccepted=*/true);
    auto& page = Start();
    // A link that arrives while the router is running is followed without the 100 ms wait, since
    // no time is advanced here. It also works without the leading slash.
    rig.Hub->SetPendingDeepLinkUrl(std::string("settings"));
    page.RunUntilIdle();
    EXPECT_EQ(rig.Path(), "settings");
    EXPECT_EQ(rig.Hub->PendingDeepLinkUrl().value_or(""), "");

    page.Remove(*routes);
    rig.Hub->SetPendingDeepLinkUrl(std::string("progress"));
    page.RunUntilIdle();
    EXPECT_EQ(rig.Path(), "settings");
    // With no router listening, the link stays pending in the hub instead of being lost.
    EXPECT_EQ(rig.Hub->PendingDeepLinkUrl().value_or(""), "progress");
}

// The viewer's page reads back exactly what a citation link writes, and nothing it does not.
TEST_F(RoutesTest, TheViewerRouteBindsTheValuesACitationLinkWrites) {
    using UI::Shared::Components::Chat::CitationRoute;
    struct Case {
        std::string address;
        std::optional<int> id, page;
        std::optional<std::string> search, origin;
        std::optional<int> versionId;
    };
    // The arguments of Build are the id, page, search text and version id. The "&" in the first
    // search text would end the value early if it were not escaped. The second case reads back an
    // empty search, not a missing one, whereas an address without a query leaves the field unset.
    const Case cases[] = {
        {CitationRoute::Build(12, 4, std::string("beta blocker & asthma"), 7), 12, 4,
         "beta blocker & asthma", "citation", 7},
        {CitationRoute::Build(12, std::nullopt, std::nullopt, std::nullopt), 12, std::nullopt, "",
         "citation", std::nullopt},
        {"view-resource", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"view-resource?page=9", std::nullopt, 9, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The table is matched without rendering a router, and the parameters are applied to a
        // bare page object, so the result depends on the address alone.
        const auto route = Routes::PageTable()->Match(c.address);
        ASSERT_TRUE(route);
        ASSERT_EQ(route->PageType(), typeid(Pages::ViewResource));
        Pages::ViewResource page;
        route->ApplyParameters(page);
        EXPECT_EQ(page.Id, c.id);
        EXPECT_EQ(page.Page, c.page);
        EXPECT_EQ(page.Search, c.search);
        EXPECT_EQ(page.Origin, c.origin);
        EXPECT_EQ(page.VersionId, c.versionId);
    }
}

}  // namespace
}  // namespace Velmora::Desktop::Components
