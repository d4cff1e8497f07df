/*
 * Runs routed pages in a test renderer and checks which page, layout and parameters an address
 * leads to. An address change first passes the guard held by the NavigationLock; the Router then
 * looks it up in the route table, and the authorising view shows the page in its layout, a pending
 * notice or a redirect to the login page. The fixture keeps the navigation manager and the
 * authentication provider that it also registers as services, so a test can steer the components
 * from outside. After each such step the renderer must run until idle before the page is
 * inspected.
 */
#include <gtest/gtest.h>

#include "components/auth/AuthorizeRouteView.h"
#include "components/auth/CascadingAuthenticationState.h"
#include "components/routing/NavLink.h"
#include "components/routing/NavigationLock.h"
#include "components/routing/Router.h"
#include "components/testing/TestRenderer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Components {
namespace {

using Runtime::Task;
using Testing::TestRenderer;

// An authentication-state provider whose state the test decides, pending until then.
class TestAuthenticationStateProvider : public AuthenticationStateProvider {
public:
    // Hands out the task of the one pending source, so a single Resolve releases everyone who is
    // waiting for it.
    Task<AuthenticationState> GetAuthenticationStateAsync() override { return pending_.Task(); }
    void Resolve(bool signedIn) { pending_.SetResult(StateFor(signedIn)); }
    // Announces a new state as an already completed task and leaves pending_ untouched. The new
    // state thus travels only with the notification; GetAuthenticationStateAsync keeps returning
    // the task of the first one.
    void Publish(bool signedIn) {
        NotifyAuthenticationStateChanged(Task<AuthenticationState>::FromResult(StateFor(signedIn)));
    }

private:
    static AuthenticationState StateFor(bool signedIn) {
        if (!signedIn) return AuthenticationState();
        return AuthenticationState(ClaimsPrincipal(ClaimsIdentity({{"name", "ada"}}, "test")));
    }
    Runtime::TaskCompletionSource<AuthenticationState> pending_;
};

struct MainLayout : LayoutComponentBase {
    // Counts constructions across the whole process, which lets a test tell a kept instance from a
    // rebuilt one. The fixture resets it for each test.
    static inline int Created = 0;
    MainLayout() { ++Created; }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("div", {{"class", "main-layout"}}, [&] { b.Content(Body); });
    }
};
struct LoginLayout : LayoutComponentBase {
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("div", {{"class", "login-layout"}}, [&] { b.Content(Body); });
    }
};
struct HomePage : ComponentBase {
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("h1", {{"class", "home"}}, "Home");
    }
};
struct AgreementPage : ComponentBase {
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("h1", {{"class", "agreement"}}, "Agreement");
    }
};
// The nested Layout alias makes this page choose its own layout over the default one, so the main
// layout is absent while it is shown.
struct LoginPage : ComponentBase {
    using Layout = LoginLayout;
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("h1", {{"class", "login"}}, "Login");
    }
};
// Echoes its parameters as text, with "-" for an empty optional: Id 5, Page 3 and no search give
// "item 5 page 3 search -".
struct ItemPage : ComponentBase {
    static inline int Created = 0;
    int Id = 0;
    std::optional<int> Page;
    std::optional<std::string> Search;
    int ParametersSet = 0;
    ItemPage() { ++Created; }
    void OnParametersSet() override { ++ParametersSet; }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        std::string text = "item " + std::to_string(Id) + " page " +
                           (Page ? std::to_string(*Page) : "-") + " search " + Search.value_or("-");
        b.Element("p", {{"class", "item"}}, text);
    }
};
// Redirects by merely being rendered: the navigation starts in OnInitialized, hence once per
// instance and not on each render.
struct RedirectToLogin : ComponentBase {
    Inject<NavigationManager> Navigation{this};
    void OnInitialized() override { Navigation->NavigateTo("login"); }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("p", {{"class", "redirecting"}});
    }
};

// The application's root as the host writes it: a guard, the router, the authorising view.
struct App : ComponentBase {
    std::shared_ptr<const RouteTable> Routes;
    std::function<Task<bool>()> IsSignedIn;
    bool AgreementAccepted = true;
    Inject<NavigationManager> Navigation{this};

    // Stops a signed-in member who has not accepted the agreement and sends them there. The
    // context is taken by value, so it lives in the coroutine frame and is still usable after the
    // co_await.
    Task<> GuardNavigation(LocationChangingContext context) {
        const std::string& target = context.TargetLocation();
        // Checked first, without asking for the sign-in state, so the login page can be reached in
        // every state.
        if (target.find("login") != std::string::npos) co_return;
        // Signed-out visitors pass the guard; keeping them off protected pages is the job of the
        // authorising view further down.
        if (!co_await IsSignedIn()) co_return;
        // The agreement address must be let through. Otherwise the redirect below, which runs this
        // guard again, would be prevented in turn and the page could not be reached.
        if (!AgreementAccepted && target.find("agreement") == std::string::npos) {
            context.PreventNavigation();
            Navigation->NavigateTo("agreement");
        }
    }

    void BuildRenderTree(RenderTreeBuilder& b) override {
        // The lock and the router are siblings, so the guard stays registered whichever page the
        // router shows.
        b.Component<NavigationLock>([&](NavigationLock& lock) {
            lock.OnBeforeInternalNavigation = Callback(&App::GuardNavigation);
        });
        b.Component<Router>([&](Router& router) {
            router.Routes = Routes;
            // Each nested fragment receives its own builder that shadows the outer b; output must
            // go to the innermost one.
            router.Found = [](RenderTreeBuilder& b, const RouteData& route) {
                b.Component<CascadingAuthenticationState>([&](CascadingAuthenticationState& state) {
                    // The route is copied, because this fragment is stored in the component and
                    // may run after Found has returned, when its reference parameter need no
                    // longer be valid.
                    state.ChildContent = [route](RenderTreeBuilder& b) {
                        b.Component<AuthorizeRouteView>([&](AuthorizeRouteView& view) {
                            view.Route = route;
                            // Applies to pages that name no layout of their own. The pending
                            // notice appears inside it as well.
                            view.DefaultLayout = LayoutType::Of<MainLayout>();
                            view.Authorizing = [](RenderTreeBuilder& b) {
                                b.Element("p", {{"class", "authorizing"}}, "Checking");
                            };
                            view.NotAuthorized = [](RenderTreeBuilder& b,
                                                    const AuthenticationState&) {
                                b.Component<RedirectToLogin>();
                            };
                        });
                    };
                });
            };
            router.NotFound = [](RenderTreeBuilder& b) {
                b.Element("p", {{"class", "not-found"}});
            };
        });
    }
};

class RoutingComponentTest : public ::testing::Test {
protected:
    RoutingComponentTest() {
        // The manager needs its base and start address before anything reads the current one, so
        // this comes ahead of rendering.
        navigation_->Initialize("app://velmora/", "app://velmora/");
        auto routes = std::make_shared<RouteTable>();
        routes->Add<HomePage>("/").RequireAuthorization();
        // Login carries no authorization requirement; with one, the redirect for signed-out
        // visitors would lead to a page that redirects again.
        routes->Add<LoginPage>("/login");
        routes->Add<AgreementPage>("/agreement").RequireAuthorization();
        // The int constraint matches the type of Id. The two query values bind to optionals, since
        // an address may leave them out.
        routes->Add<ItemPage>("/item/{id:int}")
            .Parameter("id", &ItemPage::Id)
            .Query("page", &ItemPage::Page)
            .Query("search", &ItemPage::Search)
            .RequireAuthorization();
        routes_ = routes;
        Runtime::ServiceCollection services;
        services.AddSingleton<NavigationManager>(navigation_);
        services.AddSingleton<AuthenticationStateProvider>(auth_);
        page_ = std::make_unique<TestRenderer>(services.BuildServiceProvider());
        // The counters are static and would otherwise carry over from the previous test.
        MainLayout::Created = 0;
        ItemPage::Created = 0;
    }
    // Adds a check to every test of this fixture: no component may have reported an error. The
    // destructor body runs before the members go, so page_ is still alive.
    ~RoutingComponentTest() override { EXPECT_TRUE(page_->Errors().empty()); }

    // Kept out of the constructor so that a test can change the start address before the first
    // render. IsSignedIn reads signedIn_ on each call, so a later sign-in takes effect without
    // rendering the root again.
    void Start(bool agreementAccepted = true) {
        app_ = page_->Render<App>([&](App& app) {
            app.Routes = routes_;
            app.AgreementAccepted = agreementAccepted;
            app.IsSignedIn = [this] { return Task<bool>::FromResult(signedIn_); };
        });
    }
    // The guard reads signedIn_ while the authorising view waits for the provider, so both must
    // change together. The flag is set first, so it already holds when the resolved state wakes
    // its waiters.
    void SignIn() {
        signedIn_ = true;
        auth_->Resolve(true);
        page_->RunUntilIdle();
    }
    // The guard is asynchronous and may redirect, so the queued work must finish before the page
    // is inspected.
    void Go(std::string_view address) {
        navigation_->NavigateTo(address);
        page_->RunUntilIdle();
    }

    std::shared_ptr<NavigationManager> navigation_ = std::make_shared<NavigationManager>();
    std::shared_ptr<TestAuthenticationStateProvider> auth_ =
        std::make_shared<TestAuthenticationStateProvider>();
    std::shared_ptr<const RouteTable> routes_;
    std::unique_ptr<TestRenderer> page_;
    std::shared_ptr<App> app_;
    bool signedIn_ = false;
};

TEST_F(RoutingComponentTest, AuthorisingViewShowsPendingThenNotAuthorisedThenThePage) {
    Start();
    EXPECT_NE(page_->TryFind(".main-layout .authorizing"), nullptr);  // state pending
    EXPECT_EQ(page_->TryFind(".home"), nullptr);

    auth_->Resolve(false);  // anonymous: the not-authorised content redirects to the login page
    page_->RunUntilIdle();
    EXPECT_EQ(navigation_->Uri(), "app://velmora/login");
    EXPECT_NE(page_->TryFind(".login-layout .login"), nullptr);
    EXPECT_EQ(page_->TryFind(".main-layout"), nullptr);

    signedIn_ = true;
    // The pending task was already completed as anonymous, so the new state has to be published
    // rather than resolved.
    auth_->Publish(true);
    Go("/");
    EXPECT_NE(page_->TryFind(".main-layout .home"), nullptr);
    EXPECT_EQ(page_->TryFind(".authorizing"), nullptr);
}

TEST_F(RoutingComponentTest, PagesWithoutAuthorisationRenderWithoutWaiting) {
    // Replaces the start address before the first render. The authentication state stays pending
    // throughout, so a login page that waited for it would not appear.
    navigation_->Initialize("app://velmora/", "app://velmora/login");
    Start();
    EXPECT_NE(page_->TryFind(".login-layout .login"), nullptr);
}

TEST_F(RoutingComponentTest, GuardPreventsAndRedirectsToTheAgreement) {
    Start(/*agreementAccepted=*/false);
    SignIn();
    // The target names neither login nor agreement, so the guard prevents it and navigates on. The
    // zero count below shows that the item page was not even constructed on the way.
    Go("item/4");
    EXPECT_EQ(navigation_->Uri(), "app://velmora/agreement");
    EXPECT_NE(page_->TryFind(".agreement"), nullptr);
    EXPECT_EQ(ItemPage::Created, 0);
    Go("login");  // the login route always passes
    EXPECT_NE(page_->TryFind(".login"), nullptr);
}

TEST_F(RoutingComponentTest, RouteValuesReachThePageAndOnlyAChangedAddressKeepsTheInstance) {
    Start();
    SignIn();
    Go("item/5?page=2&search=heart%20rate");
    EXPECT_EQ(page_->Find(".item").TextContent(), "item 5 page 2 search heart rate");
    // The new address has no search value, so the text must fall back to "-" instead of keeping
    // "heart rate" from the previous address.
    Go("item/5?page=3");
    EXPECT_EQ(page_->Find(".item").TextContent(), "item 5 page 3 search -");
    Go("item/6");
    EXPECT_EQ(page_->Find(".item").TextContent(), "item 6 page - search -");
    EXPECT_EQ(ItemPage::Created, 1);  // the same instance got its parameters again

    // A different page in between removes the item page, so coming back constructs a second
    // instance.
    Go("/");
    Go("item/6");
    EXPECT_EQ(ItemPage::Created, 2);
    EXPECT_EQ(MainLayout::Created, 1);  // the default layout stayed on screen throughout
}

TEST_F(RoutingComponentTest, UnknownAddressShowsNotFound) {
    Start();
    SignIn();
    Go("no/such/page");
    EXPECT_NE(page_->TryFind(".not-found"), nullptr);
    // Fails the int constraint, so the route does not match at all; the page is not opened with a
    // default Id.
    Go("item/not-a-number");
    EXPECT_NE(page_->TryFind(".not-found"), nullptr);
}

TEST(NavLinkMatchTest, MatchesWholeAddressesOrSegmentPrefixes) {
    struct Case {
        const char* Current;
        const char* Href;
        NavLinkMatch Match;
        bool Expected;
    };
    // Case, query and fragment do not count, and a missing slash after the base is tolerated.
    // Prefix ends at a segment border: settings/badges lies under settings, settingsx does not.
    const Case cases[] = {
        {"app://v/settings", "app://v/settings", NavLinkMatch::All, true},
        {"app://v/Settings?tab=2#x", "app://v/settings", NavLinkMatch::All, true},
        {"app://v/settings/badges", "app://v/settings", NavLinkMatch::All, false},
        {"app://v/settings/badges", "app://v/settings", NavLinkMatch::Prefix, true},
        {"app://v/settingsx", "app://v/settings", NavLinkMatch::Prefix, false},
        {"app://v", "app://v/", NavLinkMatch::All, true},
        {"app://v/chat", "app://v/", NavLinkMatch::All, false},
        {"app://v/chat", "app://v/", NavLinkMatch::Prefix, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NavLink::IsMatch(c.Current, c.Href, c.Match), c.Expected)
            << c.Current << " " << c.Href;
    }
}

// The home link asks for a whole match because the base address is a prefix of every page inside
// the application. The settings link leaves Match at its default, which the test expects to act as
// a prefix match.
struct Menu : ComponentBase {
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Component<NavLink>([](NavLink& link) {
            link.Href = "";
            link.Match = NavLinkMatch::All;
            link.Class = "nav-home";
            link.ChildContent = [](RenderTreeBuilder& b) { b.Text("Home"); };
        });
        b.Component<NavLink>([](NavLink& link) {
            link.Href = "settings";
            link.Class = "nav-settings";
            link.Attributes = {{"title", "Settings"}};
        });
    }
};

TEST_F(RoutingComponentTest, NavLinkFollowsTheCurrentAddress) {
    page_->Render<Menu>();
    EXPECT_EQ(page_->Find(".nav-home").GetAttribute("class"), "nav-home active");
    EXPECT_EQ(page_->Find(".nav-home").GetAttribute("href"), "");
    EXPECT_EQ(page_->Find(".nav-settings").GetAttribute("class"), "nav-settings");
    // Nothing renders the menu again by hand; the links must react to the address change
    // themselves and move the active class.
    Go("settings/badges?x=1");
    EXPECT_EQ(page_->Find(".nav-home").GetAttribute("class"), "nav-home");
    EXPECT_EQ(page_->Find(".nav-settings").GetAttribute("class"), "nav-settings active");
    EXPECT_EQ(page_->Find(".nav-settings").GetAttribute("title"), "Settings");
}

}  // namespace
}  // namespace Velmora::Components
