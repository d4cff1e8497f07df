/*
 * Decides which page the web view shows. Each internal navigation first passes GuardNavigation,
 * which can divert it to the agreement route; the router then looks the address up in the shared
 * page table and draws the page inside the authentication state. Refused and unknown addresses
 * both end in RedirectToLogin. Deep links arrive either as a pending address found at start or
 * through an event, and both ways meet in NavigateToDeepLink, whose navigation is subject to the
 * same guard.
 */
#include "host/components/Routes.h"

#include <chrono>

#include "components/RenderTreeBuilder.h"
#include "components/auth/AuthorizeRouteView.h"
#include "components/auth/CascadingAuthenticationState.h"
#include "components/routing/NavigationLock.h"
#include "components/routing/Router.h"
#include "host/HostRoutes.h"
#include "host/components/RedirectToLogin.h"
#include "host/components/layout/MainLayout.h"
#include "host/components/pages/Login.h"
#include "runtime/tasks/TaskCombinators.h"
#include "ui/pages/Agreement.h"
#include "ui/pages/Announcements.h"
#include "ui/pages/Contribute.h"
#include "ui/pages/Home.h"
#include "ui/pages/Progress.h"
#include "ui/pages/Resources.h"
#include "ui/pages/Settings.h"
#include "ui/pages/ViewResource.h"
#include "ui/pages/Zentra2026.h"
#include "ui/pages/Zentra2026Enter.h"
#include "ui/shell/components/LogoSpinner.h"
#include "ui/shell/services/InAppReturnRoute.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components {

using UI::Shared::Components::LogoSpinner;
using UI::Shared::Services::InAppReturnRoute;
using Velmora::Components::AuthenticationState;
using Velmora::Components::AuthorizeRouteView;
using Velmora::Components::CascadingAuthenticationState;
using Velmora::Components::LayoutType;
using Velmora::Components::LocationChangingContext;
using Velmora::Components::NavigationLock;
using Velmora::Components::RenderTreeBuilder;
using Velmora::Components::RouteData;
using Velmora::Components::Router;
using Velmora::Components::RouteTable;

namespace {

// An address handed over from outside is followed 100 ms after the router is up.
constexpr std::chrono::milliseconds kStartDeepLinkDelay{100};

}  // namespace

// The table is built on the first call and shared by all later ones; initialisation of a
// function-local static runs once even when threads race for it. Pages with RequireAuthorization
// are for signed-in members, so a new page added without it is open to everyone.
std::shared_ptr<const RouteTable> Routes::PageTable() {
    static const std::shared_ptr<const RouteTable> table = [] {
        auto routes = std::make_shared<RouteTable>();
        routes->Add<Pages::Login>("/login");
        routes->Add<Pages::Home>("/").RequireAuthorization();
        namespace Query = Velmora::Names::ViewResourceQuery;
        // Each Query call ties a query parameter of the address to a member of the page, so
        // renaming a member means changing its line here too.
        routes->Add<Pages::ViewResource>("/" + std::string(Velmora::Names::Routes::ViewResource))
            .Query(Query::Id, &Pages::ViewResource::Id)
            .Query(Query::Page, &Pages::ViewResource::Page)
            .Query(Query::Search, &Pages::ViewResource::Search)
            .Query(Query::Origin, &Pages::ViewResource::Origin)
            .Query(Query::VersionId, &Pages::ViewResource::VersionId)
            .RequireAuthorization();
        routes->Add<Pages::Agreement>("/" + std::string(Velmora::Names::Routes::Agreement))
            .RequireAuthorization();
        routes->Add<Pages::Resources>("/" + std::string(Velmora::Names::Routes::Resources))
            .RequireAuthorization();
        routes->Add<Pages::Announcements>("/" + std::string(Velmora::Names::Routes::Announcements))
            .RequireAuthorization();
        routes->Add<Pages::Settings>("/" + std::string(Velmora::Names::Routes::Settings))
            .RequireAuthorization();
        routes->Add<Pages::Contribute>("/" + std::string(Velmora::Names::Routes::Contribute))
            .RequireAuthorization();
        routes->Add<Pages::Progress>("/" + std::string(Velmora::Names::Routes::Progress))
            .RequireAuthorization();
        routes->Add<Pages::Zentra2026>("/" + std::string(Velmora::Names::Routes::AnnualMeeting))
            .RequireAuthorization();
        // Open to a signed-out member: the landing itself sends them to the login page and back.
        routes->Add<Pages::Zentra2026Enter>(
            "/" + std::string(Velmora::Names::Routes::AnnualMeetingEnter));
        return routes;
    }();
    return table;
}

// Subscribes first, then looks for an address that was handed over before this component existed
// and so raised no event it could hear.
void Routes::OnInitialized() {
    deepLinkReceived_ = DataTransferService->OnDeepLinkReceived.Subscribe(
        [this](const std::string& url) { HandleDeepLink(url); });
    const auto& pending = DataTransferService->PendingDeepLinkUrl();
    if (pending && !pending->empty()) {
        // Copied before the pending value is cleared, because the reference above may point at the
        // service's own value. The member keeps the text alive during the delay.
        startDeepLink_ = *pending;
        DataTransferService->SetPendingDeepLinkUrl(std::nullopt);
        RunDetached([this] { return FollowStartDeepLinkAsync(); }, "following a deep link");
    }
}

Runtime::Task<> Routes::FollowStartDeepLinkAsync() {
    // Navigation waits for the delay and then goes through InvokeAsync, as it does for links that
    // arrive later.
    co_await Runtime::Delay(kStartDeepLinkDelay);
    co_await InvokeAsync([this] { NavigateToDeepLink(startDeepLink_); });
}

void Routes::HandleDeepLink(const std::string& url) {
    // Clears the pending address so that a Routes component created later does not follow the same
    // link again.
    DataTransferService->SetPendingDeepLinkUrl(std::nullopt);
    // The address is captured by value because the callback may run after the caller's string is
    // gone.
    Runtime::FireAndForget(InvokeAsync([this, url] { NavigateToDeepLink(url); }),
                           "following a deep link");
}

// Only addresses inside the app are followed; anything else could take the page elsewhere.
void Routes::NavigateToDeepLink(const std::string& url) {
    if (!InAppReturnRoute::IsInAppRoute(url)) return;
    Nav->NavigateTo(url);
}

void Routes::Dispose() {
    deepLinkReceived_ = {};
}

// An address outside the base URI is no open route. That test comes first, so only addresses under
// the base are turned into relative paths.
bool Routes::IsOpenRoute(const std::string& absoluteTarget, std::string_view route) const {
    if (!Nav->IsWithinBaseUri(absoluteTarget)) return false;
    return Host::HostRoutes::IsRoute(Nav->ToBaseRelativePath(absoluteTarget), route);
}

// Takes the context by value so that it lives in the coroutine's frame across the awaits below.
// Returning without PreventNavigation lets the navigation go ahead.
Runtime::Task<> Routes::GuardNavigation(LocationChangingContext context) {
    const std::string& target = context.TargetLocation();
    if (IsOpenRoute(target, Host::HostRoutes::Login) ||
        IsOpenRoute(target, Host::HostRoutes::Public)) {
        co_return;
    }
    const bool signedIn = co_await AuthService->IsAuthenticatedAsync();
    // A signed-out user is let through here; for pages that require authorisation, the authorising
    // view then shows RedirectToLogin.
    if (!signedIn) co_return;
    const bool accepted = co_await AuthService->HasAcceptedRequiredAgreementsAsync();
    // With agreements outstanding, a move to the settings page is stopped and replaced by one to
    // the agreement route. That second move comes through this guard as well, and the exception
    // for the agreement route keeps it from being diverted without end.
    if (!accepted && !IsOpenRoute(target, Host::HostRoutes::Agreement)) {
        context.PreventNavigation();
        Nav->NavigateTo(Host::HostRoutes::Agreement);
    }
}

void Routes::BuildRenderTree(RenderTreeBuilder& b) {
    b.Component<NavigationLock>([&](NavigationLock& lock) {
        lock.OnBeforeInternalNavigation = Callback(&Routes::GuardNavigation);
    });
    b.Component<Router>([&](Router& router) {
        router.Routes = PageTable();
        const std::string authorizing = (*Loc)["Routes.Authorizing"];
        // The fragments below run after this method's locals are gone, so the text and the route
        // data are copied into them rather than held by reference.
        router.Found = [authorizing](RenderTreeBuilder& b, const RouteData& route) {
            b.Component<CascadingAuthenticationState>([&](CascadingAuthenticationState& state) {
                state.ChildContent = [route, authorizing](RenderTreeBuilder& b) {
                    b.Component<AuthorizeRouteView>([&](AuthorizeRouteView& view) {
                        view.Route = route;
                        // The default layout is meant for pages that name none of their own.
                        view.DefaultLayout = LayoutType::Of<Layout::MainLayout>();
                        view.Authorizing = [authorizing](RenderTreeBuilder& b) {
                            b.Component<LogoSpinner>(
                                [&](LogoSpinner& spinner) { spinner.Message = authorizing; });
                        };
                        view.NotAuthorized = [](RenderTreeBuilder& b, const AuthenticationState&) {
                            b.Component<RedirectToLogin>();
                        };
                    });
                };
            });
        };
        router.NotFound = [](RenderTreeBuilder& b) { b.Component<RedirectToLogin>(); };
    });
}

}  // namespace Velmora::Desktop::Components
