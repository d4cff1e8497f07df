/*
 * Exercises routing without rendering any page. The first half parses templates, matches paths
 * against them, picks the best route of a table and writes route and query values into a page's
 * members. The second half drives a NavigationManager, which asks its registered handlers before
 * it moves and raises LocationChanged afterwards. Tests whose handlers redirect, wait or fail run
 * the dispatcher until idle before they look at the outcome.
 */
#include <gtest/gtest.h>

#include "components/routing/NavigationManager.h"
#include "components/routing/RouteTable.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Components {
namespace {

using Runtime::Task;

// The starting values -1 and "unset" differ from anything an empty binding writes, so a member
// that was skipped can be told from one that was emptied.
struct ItemPage : ComponentBase {
    int Id = -1;
    std::optional<int> Page = -1;
    std::string Search = "unset";
    std::optional<bool> Flag;
};
// Empty pages that serve only as distinct types for PageType to report.
struct ListPage : ComponentBase {};
struct OtherPage : ComponentBase {};

TEST(RouteTemplateTest, RejectsMalformedTemplates) {
    // Among these are a mix of literal and parameter in one segment, an unknown constraint, an
    // optional parameter ahead of a required one and a repeated name.
    for (const char* bad : {"/a//b", "/{}", "/{id:int", "/x{id}", "/{id:number}", "/{a?}/{b}",
                            "/{id}/{id}", "/{a-b}", "/a?b"}) {
        EXPECT_THROW(RouteTemplate::Parse(bad), std::invalid_argument) << bad;
    }
}

TEST(RouteTemplateTest, MatchesLiteralsIgnoringCaseAndChecksConstraints) {
    struct Case {
        const char* Template;
        std::vector<std::string> Path;
        // No value means no match; an empty set of values means a match without parameters.
        std::optional<RouteValues> Expected;
    };
    // Constraints check range as well as form: 99999999999 exceeds a 32-bit int but fits a long.
    // Values stay text in the spelling of the address, such as "TRUE", and an omitted optional
    // parameter is left out of the result instead of being stored empty.
    const Case cases[] = {
        {"/", {}, RouteValues{}},
        {"/settings", {"SETTINGS"}, RouteValues{}},
        {"/settings", {"settings", "x"}, std::nullopt},
        {"/item/{id:int}", {"item", "42"}, RouteValues{{"id", "42"}}},
        {"/item/{id:int}", {"item", "4x"}, std::nullopt},
        {"/item/{id:int}", {"item", "99999999999"}, std::nullopt},
        {"/item/{id:long}", {"item", "99999999999"}, RouteValues{{"id", "99999999999"}}},
        {"/item/{id:int}/{page:int?}", {"item", "1"}, RouteValues{{"id", "1"}}},
        {"/item/{id:int}/{page:int?}", {"item", "1", "2"}, RouteValues{{"id", "1"}, {"page", "2"}}},
        {"/flag/{on:bool}", {"flag", "TRUE"}, RouteValues{{"on", "TRUE"}}},
        {"/flag/{on:bool}", {"flag", "yes"}, std::nullopt},
        {"/x/{ratio:double}", {"x", "0.5"}, RouteValues{{"ratio", "0.5"}}},
        {"/x/{name}", {"x", ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RouteTemplate::Parse(c.Template).Match(c.Path), c.Expected) << c.Template;
    }
}

TEST(RouteTableTest, PrefersTheMostSpecificTemplateAndRejectsEquivalentOnes) {
    RouteTable routes;
    // The literal template is added last although it must win, so the choice cannot rest on the
    // order of registration. "new" and "7" would also fit {name}.
    routes.Add<ItemPage>("/item/{id:int}");
    routes.Add<OtherPage>("/item/{name}");
    routes.Add<ListPage>("/item/new");
    EXPECT_EQ(routes.Match("item/new")->PageType(), typeid(ListPage));
    EXPECT_EQ(routes.Match("item/7")->PageType(), typeid(ItemPage));
    EXPECT_EQ(routes.Match("item/seven")->PageType(), typeid(OtherPage));
    EXPECT_FALSE(routes.Match("items"));
    // Templates that differ only in letter case or in a parameter's name accept the same
    // addresses, so the second one is refused when it is added.
    EXPECT_THROW(routes.Add<ListPage>("/ITEM/NEW"), std::invalid_argument);
    EXPECT_THROW(routes.Add<ListPage>("/item/{other:int}"), std::invalid_argument);
}

TEST(RouteTableTest, BindsRouteAndQueryValuesAndEmptiesMissingOnes) {
    RouteTable routes;
    routes.Add<ItemPage>("/item/{id:int}")
        .Parameter("id", &ItemPage::Id)
        .Query("page", &ItemPage::Page)
        .Query("search", &ItemPage::Search)
        .Query("flag", &ItemPage::Flag);

    ItemPage page;
    // Query names ignore case. Both + and %20 become spaces, and %26 is decoded only after the
    // pairs are split, so it stays within the search value. The fragment is cut off, which leaves
    // flag as "true".
    routes.Match("item/12?PAGE=3&search=heart+failure%20%26+more&flag=true#top")
        ->ApplyParameters(page);
    EXPECT_EQ(page.Id, 12);
    EXPECT_EQ(page.Page, 3);
    EXPECT_EQ(page.Search, "heart failure & more");
    EXPECT_EQ(page.Flag, true);

    // Uses the same page object on purpose: the values 3, "heart failure & more" and true from the
    // previous address must be cleared, because a page instance can be kept across addresses.
    routes.Match("item/13?page=abc")->ApplyParameters(page);
    EXPECT_EQ(page.Id, 13);
    EXPECT_EQ(page.Page, std::nullopt);  // not a number: empty, not an error
    EXPECT_EQ(page.Search, "");
    EXPECT_EQ(page.Flag, std::nullopt);
}

TEST(RouteTableTest, RejectsBindingsThatCannotHold) {
    RouteTable routes;
    auto item = routes.Add<ItemPage>("/item/{id}");
    // Without the int constraint the route would also match text that cannot become an int, so the
    // mismatch is refused at registration instead of surfacing during navigation.
    EXPECT_THROW(item.Parameter("id", &ItemPage::Id), std::invalid_argument);  // no int constraint
    EXPECT_THROW(item.Parameter("other", &ItemPage::Search),
                 std::invalid_argument);  // no such name
    // The refused attempts above leave the route usable for a binding that fits.
    EXPECT_NO_THROW(item.Parameter("id", &ItemPage::Search));
}

class NavigationManagerTest : public ::testing::Test {
protected:
    NavigationManagerTest() { navigation_.Initialize("app://velmora/", "app://velmora/chat"); }

    std::vector<std::string> ChangedLocations() const { return changed_; }

    // Declared ahead of the manager, so it exists before any handler runs and is destroyed after
    // the manager.
    Runtime::RunLoopDispatcher dispatcher_;
    NavigationManager navigation_;
    std::vector<std::string> changed_;
    // Must stay the last member: its initialiser uses navigation_, and its callback writes to
    // changed_. Being destroyed first, it goes before either of them. It is already subscribed
    // when Initialize runs, yet the tests expect no entry for the start address.
    Runtime::EventSubscription changedSubscription_ = navigation_.LocationChanged().Subscribe(
        [this](const LocationChangedEventArgs& args) { changed_.push_back(args.Location); });
};

TEST_F(NavigationManagerTest, ConvertsBetweenRelativeAndAbsoluteAddresses) {
    EXPECT_EQ(navigation_.ToAbsoluteUri("settings?tab=1"), "app://velmora/settings?tab=1");
    EXPECT_EQ(navigation_.ToAbsoluteUri("/login"), "app://velmora/login");
    EXPECT_EQ(navigation_.ToAbsoluteUri(""), "app://velmora/");
    EXPECT_EQ(navigation_.ToAbsoluteUri("https://example.org/x"), "https://example.org/x");
    EXPECT_EQ(navigation_.ToBaseRelativePath("app://velmora/view?id=2"), "view?id=2");
    // The base without its final slash still counts as the base itself.
    EXPECT_EQ(navigation_.ToBaseRelativePath("app://velmora"), "");
    EXPECT_THROW(navigation_.ToBaseRelativePath("https://example.org/"), std::invalid_argument);
    NavigationManager uninitialised;
    // Reading the address before Initialize is a logic error, not an empty result.
    EXPECT_THROW(uninitialised.Uri(), std::logic_error);
    EXPECT_THROW(uninitialised.Initialize("app://velmora", "x"), std::invalid_argument);
}

TEST_F(NavigationManagerTest, NavigatesAndRecordsReplacedEntries) {
    navigation_.NavigateTo("settings");
    // The second argument forces a load, the third replaces the current history entry.
    navigation_.NavigateTo("about", false, true);
    EXPECT_EQ(navigation_.Uri(), "app://velmora/about");
    EXPECT_EQ(ChangedLocations(),
              (std::vector<std::string>{"app://velmora/settings", "app://velmora/about"}));
    // Listeners heard of both moves, but the history holds one entry because "about" took the
    // place of "settings". The start address is not part of it. ASSERT stops the test before the
    // index below could go out of range.
    ASSERT_EQ(navigation_.History().size(), 1u);
    EXPECT_TRUE(navigation_.History()[0].Options.ReplaceHistoryEntry);
}

TEST_F(NavigationManagerTest, HandlerThatPreventsAndRedirectsEndsOnTheRedirectTarget) {
    std::vector<std::string> seen;
    auto guard = navigation_.RegisterLocationChangingHandler([&](LocationChangingContext context) {
        seen.push_back(context.TargetLocation());
        // NavigateTo below calls this handler again from within itself; the condition lets that
        // second call through and so ends the recursion.
        if (context.TargetLocation().find("agreement") == std::string::npos) {
            context.PreventNavigation();
            navigation_.NavigateTo("agreement");
        }
        return Runtime::CompletedTask();
    });
    navigation_.NavigateTo("settings");
    dispatcher_.RunUntilIdle();
    EXPECT_EQ(navigation_.Uri(), "app://velmora/agreement");
    // A prevented navigation raises no change, so only the redirect target is recorded although
    // the handler saw both addresses.
    EXPECT_EQ(ChangedLocations(), std::vector<std::string>{"app://velmora/agreement"});
    EXPECT_EQ(seen,
              (std::vector<std::string>{"app://velmora/settings", "app://velmora/agreement"}));
}

TEST_F(NavigationManagerTest, NewerNavigationSupersedesOneWhoseHandlerStillWaits) {
    Runtime::TaskCompletionSource<> firstHandler;
    bool firstCancelled = false;
    int calls = 0;
    auto guard =
        navigation_.RegisterLocationChangingHandler([&](LocationChangingContext context) -> Task<> {
            // Only the first call waits. The registration lives in the coroutine frame, so the
            // cancellation callback stays in place while the handler is suspended.
            if (++calls == 1) {
                auto registration =
                    context.CancellationToken().Register([&] { firstCancelled = true; });
                co_await firstHandler.Task();
            }
        });
    navigation_.NavigateTo("slow");
    // Cancels the token of the waiting navigation, and its own handler call finishes at once.
    navigation_.NavigateTo("fast");
    EXPECT_TRUE(firstCancelled);
    // Lets the older handler complete without objecting; even then "slow" must not replace "fast".
    firstHandler.SetResult();
    dispatcher_.RunUntilIdle();
    EXPECT_EQ(ChangedLocations(), std::vector<std::string>{"app://velmora/fast"});
}

TEST_F(NavigationManagerTest, FailingHandlerStopsTheNavigationAndForcedLoadsSkipHandlers) {
    std::vector<std::string> reported;
    // The failure is reported here and does not escape from NavigateTo. The handler is
    // process-wide and captures a local by reference, so it has to be removed before this test
    // returns.
    Runtime::SetUnobservedTaskExceptionHandler(
        [&](std::string_view what, std::exception_ptr) { reported.emplace_back(what); });
    auto guard = navigation_.RegisterLocationChangingHandler(
        [](LocationChangingContext) -> Task<> { throw std::runtime_error("guard failed"); });
    navigation_.NavigateTo("settings");
    dispatcher_.RunUntilIdle();
    EXPECT_EQ(navigation_.Uri(), "app://velmora/chat");
    EXPECT_EQ(reported.size(), 1u);

    // The failing guard is still registered, so arriving at the address shows that a forced load
    // does not consult it.
    navigation_.NavigateTo("settings", true);
    EXPECT_EQ(navigation_.Uri(), "app://velmora/settings");
    EXPECT_TRUE(navigation_.History().back().Options.ForceLoad);
    navigation_.NavigateTo("https://example.org/");  // outside the application: a forced load
    EXPECT_TRUE(navigation_.History().back().Options.ForceLoad);
    Runtime::SetUnobservedTaskExceptionHandler(nullptr);
}

TEST_F(NavigationManagerTest, EndedSubscriptionNoLongerGuards) {
    bool called = false;
    {
        // The guard's lifetime is the registration: leaving this block destroys it, and the
        // navigation after the block must go through unasked.
        auto guard = navigation_.RegisterLocationChangingHandler([&](LocationChangingContext c) {
            called = true;
            c.PreventNavigation();
            return Runtime::CompletedTask();
        });
    }
    navigation_.NavigateTo("settings");
    EXPECT_FALSE(called);
    EXPECT_EQ(navigation_.Uri(), "app://velmora/settings");
}

}  // namespace
}  // namespace Velmora::Components
