// The navigation menu: its links and their order, the first-render step, the recent-resource
// card, the install section, click bubbling into the collapse toggle, and the re-renders that
// follow the app-wide state and the culture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/shell/ShellComponentRig.h"
#include "ui/shell/layout/NavMenu.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Testing {
namespace {

using Layout::NavMenu;
using Velmora::Shared::Testing::FakeAnswer;
using Velmora::Shared::Testing::SentRequest;
namespace Names = Velmora::Names;

// Event b has a full address as its slug and must not become a link. Event c is still listed
// although its hide time lies in the year 2000, so the menu does not filter by that time itself.
// Its label key is unknown and contains markup.
constexpr const char* kTwoEventsAndAForeignOne =
    R"([{"key":"a","routeSlug":"annual-meeting","navLabelResxKey":"NavAnnualMeeting","menuHideUtc":"2030-01-01T00:00:00Z"},)"
    R"({"key":"b","routeSlug":"https://phish.example/login","navLabelResxKey":"NavAnnualMeeting","menuHideUtc":"2030-01-01T00:00:00Z"},)"
    R"({"key":"c","routeSlug":"spring-course","navLabelResxKey":"<b>NoSuchKey</b>","menuHideUtc":"2000-01-01T00:00:00Z"}])";

class NavMenuTest : public ShellComponentRig {
protected:
    // The responder reads the fields at each request, so a test can change the answer between two
    // renders or clicks. Every address other than the events query gets the download answer.
    NavMenuTest() {
        auth.Server->SetResponder([this](const SentRequest& request) {
            if (request.Uri.ends_with(auth.Urls->InAppEventsVisible()))
                return FakeAnswer{200, eventsBody};
            return FakeAnswer{downloadStatus, "", downloadUnreachable};
        });
    }

    // Each call adds another menu to the same page and leaves the earlier ones there.
    std::shared_ptr<NavMenu> Render() { return Page().Render<NavMenu>(); }
    std::shared_ptr<Services::DataTransferService> Hub() {
        return Service<Services::DataTransferService>();
    }

    // A link without an href shows as "?", which keeps it apart from the home link, whose href is
    // really empty.
    std::vector<std::string> LinkTargets() {
        std::vector<std::string> targets;
        for (auto* link : Page().FindAll("nav .nav-item a"))
            targets.push_back(link->GetAttribute("href").value_or("?"));
        return targets;
    }
    std::vector<std::string> LinkLabels() {
        std::vector<std::string> labels;
        for (auto* label : Page().FindAll("nav .nav-item .nav-link__label"))
            labels.push_back(label->TextContent());
        return labels;
    }
    // Tells whether the menu is folded: "collapse nav-scrollable" is closed, "nav-scrollable"
    // alone is open.
    std::string ScrollClass() {
        return Page().Find(".nav-scrollable").GetAttribute("class").value_or("");
    }
    std::size_t CallsTo(std::string_view function) const { return js->CallsTo(function).size(); }
    std::size_t EventQueries() const { return RequestsTo(auth.Urls->InAppEventsVisible()).size(); }

    // Fills in the hub's open resource, always with id 7, and then raises the event. Assigning the
    // fields tells nobody; the raise is what makes the menu draw again.
    void OpenResource(std::optional<std::string> title, std::optional<int> page,
                      std::optional<std::string> phrase) {
        auto hub = Hub();
        hub->OpenResourceId = 7;
        hub->OpenResourceTitle = std::move(title);
        hub->OpenResourcePageNumber = page;
        hub->OpenResourceSearchPhrase = std::move(phrase);
        hub->OpenResourceCoverImageUrl = "https://cdn.example/cover.png";
        hub->OnResourceChanged.Raise();
        Page().RunUntilIdle();
    }

    // `claims` is a piece of JSON for the member's token, and an empty one leaves the gamification
    // claim out. Switch and token are set before the render because the menu decides on the link
    // while it starts. Use it once per test: the links of all menus on the page are searched.
    bool ShowsProgressLink(bool featureSwitch, std::string_view claims) {
        flags->Gamification = featureSwitch;
        auth.Store = std::make_shared<Velmora::Shared::Testing::FakeTokenStorage>(
            Velmora::Shared::Testing::MakeToken(claims), "refresh", "user-1");
        Render();
        const auto targets = LinkTargets();
        return std::find(targets.begin(), targets.end(), "progress") != targets.end();
    }

    // Clears the card while `start` is shown; where the menu is then. The card goes and the
    // click also toggles the menu, wherever it happened.
    std::string ClearCardFrom(const std::string& start) {
        navigation->NavigateTo(start);
        Render();
        OpenResource("Guideline", 2, "q");
        // Compared with the state before the click, so the check does not depend on whether the
        // menu began open or closed.
        const auto scrollBefore = ScrollClass();
        Page().Click(Page().Find(".nav-menu__recent-clear"));
        EXPECT_EQ(Page().TryFind(".nav-menu__recent"), nullptr);
        EXPECT_FALSE(Hub()->OpenResourceTitle.has_value());
        EXPECT_NE(ScrollClass(), scrollBefore);
        return navigation->Uri();
    }

    std::string eventsBody = kTwoEventsAndAForeignOne;
    int downloadStatus = 204;
    bool downloadUnreachable = false;
};

// Five links are fixed, and the two usable events stand between "contribute" and "settings", in
// the server's order.
TEST_F(NavMenuTest, ListsThePagesAndTheServersInAppEventsInOrderAfterTheFirstRender) {
    Render();
    EXPECT_EQ(LinkTargets(),
              (std::vector<std::string>{"", "resources", "contribute", "annual-meeting",
                                        "spring-course", "settings", "announcements"}));
    const auto labels = LinkLabels();
    EXPECT_EQ(labels[3], "Annual meeting");
    EXPECT_EQ(labels[4], "<b>NoSuchKey</b>") << "an unknown key shows as escaped text";
    // No `b` element exists, so the unknown key was written as text and not as markup.
    EXPECT_EQ(Page().TryFind("nav b"), nullptr);
    EXPECT_EQ(EventQueries(), 1u);
    EXPECT_EQ(ScrollClass(), "collapse nav-scrollable");
    EXPECT_EQ(Page().TryFind(".nav-menu__install"), nullptr);
    EXPECT_EQ(Page().TryFind(".nav-menu__recent"), nullptr);
}

// Exactly one render: without a signed-in member the menu does no second pass after its first, so
// there are neither event links nor an unread mark.
TEST_F(NavMenuTest, ForAMemberWhoIsNotSignedInAsksNothingMoreAndKeepsItsInitialState) {
    auth.Store = std::make_shared<Velmora::Shared::Testing::FakeTokenStorage>();
    // The hub says "unread"; the menu of a member who is not signed in does not take it over.
    Hub()->SetHasUnreadAnnouncements(true);
    auto menu = Render();
    EXPECT_EQ(Page().RenderCount(*menu), 1);
    EXPECT_EQ(EventQueries(), 0u);
    EXPECT_EQ(LinkTargets().size(), 5u);
    EXPECT_EQ(Page().TryFind(".nav-menu__unread"), nullptr);
}

TEST_F(NavMenuTest, AsksForNoEventsWhenTheSwitchIsOffAndShowsNoneForAFailedAnswer) {
    flags->InAppEvents = false;
    Render();
    EXPECT_EQ(EventQueries(), 0u);
    EXPECT_EQ(LinkTargets().size(), 5u);

    flags->InAppEvents = true;
    eventsBody = "not json";
    Render();
    // The first menu asked for nothing, so this one query belongs to the second.
    EXPECT_EQ(EventQueries(), 1u);
    // The first menu is still on the page, and the unreadable answer adds no links to the second:
    // 5 + 5.
    EXPECT_EQ(Page().FindAll("nav .nav-item a").size(), 10u) << "two menus of five links";
}

TEST_F(NavMenuTest, ShowsNoProgressLinkWithTheSwitchOff) {
    EXPECT_FALSE(ShowsProgressLink(false, ""));
}

// The progress link takes index 3 and moves the first event to index 4.
TEST_F(NavMenuTest, CountsAMissingGamificationClaimAsOnAndPlacesTheProgressLinkBeforeTheEvents) {
    EXPECT_TRUE(ShowsProgressLink(true, ""));
    EXPECT_EQ(LinkTargets()[3], "progress");
    EXPECT_EQ(LinkTargets()[4], "annual-meeting");
}

// The switch for the whole app and the member's own claim must both allow the link. The claim's
// value is the text "false", not a JSON boolean.
TEST_F(NavMenuTest, ShowsNoProgressLinkForAMemberWhoseFlagIsOff) {
    EXPECT_FALSE(ShowsProgressLink(true, R"("gamification_enabled":"false")"));
}

// The flag is read from the hub at the start and followed through its event afterwards. Three
// settings of the flag still leave a single events query.
TEST_F(NavMenuTest, FollowsTheUnreadFlagWithoutAskingTheServerAgain) {
    Hub()->SetHasUnreadAnnouncements(true);
    Render();
    EXPECT_NE(Page().TryFind("a[href=announcements] .nav-menu__unread"), nullptr);
    Hub()->SetHasUnreadAnnouncements(false);
    Page().RunUntilIdle();
    EXPECT_EQ(Page().TryFind(".nav-menu__unread"), nullptr);
    Hub()->SetHasUnreadAnnouncements(true);
    Page().RunUntilIdle();
    EXPECT_NE(Page().TryFind("a[href=announcements] .nav-menu__unread"), nullptr);
    EXPECT_EQ(EventQueries(), 1u);
}

// Only a missing title hides the card; an empty one shows it. A missing page or phrase keeps its
// query key with an empty value, giving `page=&search=`.
TEST_F(NavMenuTest, ShowsTheRecentResourceCardForAnyTitleThatIsNotNull) {
    Render();
    OpenResource(std::nullopt, 3, "x");
    EXPECT_EQ(Page().TryFind(".nav-menu__recent"), nullptr);
    OpenResource("", std::nullopt, std::nullopt);
    ASSERT_NE(Page().TryFind(".nav-menu__recent"), nullptr);
    EXPECT_EQ(Page().Find(".nav-menu__recent a").GetAttribute("href"),
              "view-resource?id=7&page=&search=");
    EXPECT_EQ(Page().Find(".nav-menu__recent-page").TextContent(), "Page ");
    // In the phrase, spaces become `+`, `/` becomes `%2f`, `~` becomes `%7e` and ç becomes its two
    // UTF-8 bytes `%c3%a7`, while `*` stays as it is.
    OpenResource("Guideline <2026>", 12, "dose a/b ~ç*");
    EXPECT_EQ(Page().Find(".nav-menu__recent a").GetAttribute("href"),
              "view-resource?id=7&page=12&search=dose+a%2fb+%7e%c3%a7*");
    // The page line lies inside the title element, so its text follows the title without a space.
    EXPECT_EQ(Page().Find(".nav-menu__recent-title").TextContent(), "Guideline <2026>Page 12");
    EXPECT_EQ(Page().Find(".nav-menu__recent img").GetAttribute("src"),
              "https://cdn.example/cover.png");
    // Without a cover the `src` attribute is left out altogether, not written empty.
    Hub()->OpenResourceCoverImageUrl.reset();
    Hub()->OnResourceChanged.Raise();
    Page().RunUntilIdle();
    EXPECT_FALSE(Page().Find(".nav-menu__recent img").HasAttribute("src"));
}

// The viewer is recognised whatever the letter case of its path, here "View-Resource". Its page
// shows the resource just cleared, so the menu leaves it for the app's start address.
TEST_F(NavMenuTest, ClearingTheCardOnTheViewerGoesHome) {
    EXPECT_EQ(ClearCardFrom("app://velmora/View-Resource?id=7"), "app://velmora/");
}

TEST_F(NavMenuTest, ClearingTheCardElsewhereStaysOnThePage) {
    EXPECT_EQ(ClearCardFrom("app://velmora/settings"), "app://velmora/settings");
}

// The collapse toggle is handled on the surrounding `nav`, so any click that bubbles up reaches
// it. Each toggle calls HideDialog once, which makes that call a counter of toggles.
TEST_F(NavMenuTest, ALinkClickReRendersAndBubblesIntoTheToggleWhileTheToggleButtonTogglesOnce) {
    auto menu = Render();
    const int renders = Page().RenderCount(*menu);
    Page().Click(Page().Find("a[href=settings]"));
    EXPECT_EQ(ScrollClass(), "nav-scrollable");
    EXPECT_GT(Page().RenderCount(*menu), renders);
    const auto hides = js->CallsTo(Names::ScriptFunctions::HideDialog);
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_EQ(hides[0].Argument<std::string>(0), Names::ElementIds::AppleDownloadDialog);

    // The button lies inside the `nav`. Were the click handled by both, the menu would toggle
    // twice and end up open again; the count going from 1 to 2 shows a single toggle.
    Page().Click(Page().Find(".nav-menu__toggle"));
    EXPECT_EQ(ScrollClass(), "collapse nav-scrollable");
    EXPECT_EQ(CallsTo(Names::ScriptFunctions::HideDialog), 2u);

    Page().Click(Page().Find("nav.nav-menu"));
    EXPECT_EQ(CallsTo(Names::ScriptFunctions::HideDialog), 3u) << "a click anywhere inside";
}

// The menu changes its state before it calls the script, so a failing call cannot undo the toggle.
// The failure is not swallowed either: it appears in the page's errors.
TEST_F(NavMenuTest, KeepsTheToggledStateWhenTheCollapseCallFails) {
    js->Setup(std::string(Names::ScriptFunctions::HideDialog)).Fails("no page");
    Render();
    Page().Click(Page().Find(".nav-menu__toggle"));
    EXPECT_EQ(ScrollClass(), "nav-scrollable");
    EXPECT_FALSE(Page().Errors().empty());
}

TEST_F(NavMenuTest, InstallButtonsOpenTheirTargetsWithoutTogglingAndRecordDownloadClicks) {
    // Both are set before the render, since the section and its progress link are drawn from them.
    installMenu->Show = true;
    flags->Gamification = true;
    Render();
    // Only the Apple entry is a button, because it opens a dialog on the page; the other two are
    // links to stores.
    ASSERT_EQ(Page().FindAll(".nav-menu__install button[type=button]").size(), 1u);
    EXPECT_NE(Page().TryFind(".nav-menu__install-progress a[href=progress]"), nullptr);

    Page().Click(Page().Find(".nav-menu__install button"));
    const auto shows = js->CallsTo(Names::ScriptFunctions::ShowDialog);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].Argument<std::string>(0), Names::ElementIds::AppleDownloadDialog);

    // The stores open through the member's click on a real link (the host sends it to the
    // browser); the handler records the click, and the page is asked for nothing.
    auto links = Page().FindAll(".nav-menu__install a.nav-menu__install-button");
    ASSERT_EQ(links.size(), 2u);
    for (const auto* link : links) {
        EXPECT_TRUE(link->GetAttribute("href").value_or("").starts_with("https://"));
        EXPECT_EQ(link->GetAttribute("target"), "_blank");
        EXPECT_EQ(link->GetAttribute("rel"), "noopener noreferrer");
        // The flags are a bit set, and the PreventDefault bit must be clear. With it set, the
        // click would be recorded but the link would not open.
        EXPECT_EQ(link->FindHandler("click")->Flags &
                      static_cast<std::uint8_t>(Velmora::Components::EventFlags::PreventDefault),
                  0)
            << "the click must go on to the link";
    }
    // A snapshot of all script calls so far: the two store clicks below must add none.
    const auto callsBefore = js->Calls().size();
    downloadUnreachable = true;  // the click still opens the store, and nothing is shown
    Page().Click(*links[0]);
    // The first click meets an unreachable server and the second a status of 500. Both are still
    // recorded as requests, and neither failure reaches the page.
    downloadUnreachable = false;
    downloadStatus = 500;
    Page().Click(*links[1]);
    EXPECT_EQ(js->Calls().size(), callsBefore);
    const auto recorded = RequestsTo(auth.Urls->AnalyticsDownloadClick());
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].Body, R"({"platform":"windows"})");
    EXPECT_EQ(recorded[1].Body, R"({"platform":"android"})");

    Page().Click(Page().Find(".nav-menu__install-progress a"));
    // Four clicks were made in this section, and none of them bubbled up to the toggle.
    EXPECT_EQ(CallsTo(Names::ScriptFunctions::HideDialog), 0u) << "no click reached the toggle";
    EXPECT_EQ(ScrollClass(), "collapse nav-scrollable");
    EXPECT_TRUE(Page().Errors().empty());
}

// Checks both ends of the menu's life: one handler on each of three events while it is shown, none
// after it is removed.
TEST_F(NavMenuTest, ACultureChangeReRendersEveryTextAndAfterDisposalNothingFollows) {
    auto localizationEvents = Service<Services::ILocalizationService>();
    const auto handlers = [&] {
        return std::vector<std::size_t>{Hub()->OnUnreadAnnouncementsChanged.HandlerCount(),
                                        Hub()->OnResourceChanged.HandlerCount(),
                                        localizationEvents->OnCultureChanged().HandlerCount()};
    };
    // Others may hold handlers on these events, so the checks compare with this starting count
    // instead of with zero.
    const auto before = handlers();
    auto menu = Render();
    EXPECT_EQ(handlers(), (std::vector<std::size_t>{before[0] + 1, before[1] + 1, before[2] + 1}));
    OpenResource("Guideline", 4, std::nullopt);
    auto localization = Service<Services::ILocalizationService>();
    Page().Dispatcher().RunUntilComplete(localization->SetCultureAsync("ar"));
    Page().RunUntilIdle();
    const auto labels = LinkLabels();
    // The fixed links, the event's label and the card's page line are all looked up again in the
    // new language, not only the parts drawn last.
    EXPECT_EQ(labels[1], "الموارد");
    EXPECT_EQ(labels[3], "الاجتماع السنوي");
    EXPECT_TRUE(Page().Find(".nav-menu__recent-page").TextContent().starts_with("الصفحة "));

    Page().Remove(*menu);
    Page().RunUntilIdle();
    EXPECT_EQ(handlers(), before) << "the menu's handlers are gone";
    // Raises each of the three events once more; a handler left behind would run on the removed
    // menu.
    Hub()->SetHasUnreadAnnouncements(true);
    Hub()->OnResourceChanged.Raise();
    Page().Dispatcher().RunUntilComplete(localization->SetCultureAsync("en"));
    Page().RunUntilIdle();
    EXPECT_TRUE(Page().Errors().empty());
}

// Works on bytes, not characters, so é gives two escapes, `%c3%a9`. A space turns into `+`, and a
// literal plus therefore has to become `%2b` to stay distinct from it.
TEST(NavMenuFormEncodeTest, KeepsTheSafeCharactersAndEscapesEveryOtherByteInLowerCase) {
    EXPECT_EQ(NavMenu::FormEncode("aZ09-_.!*()"), "aZ09-_.!*()");
    EXPECT_EQ(NavMenu::FormEncode("a b/c?&=#+~"), "a+b%2fc%3f%26%3d%23%2b%7e");
    EXPECT_EQ(NavMenu::FormEncode("é"), "%c3%a9");
}

}  // namespace
}  // namespace Velmora::UI::Shared::Testing
