// The annual meeting's event page and its contest landing over the session client.
#include <gtest/gtest.h>

#include "ui/pages/EngagementRig.h"
#include "ui/pages/events/Zentra2026ContestEntry.h"
#include "ui/pages/events/Zentra2026Page.h"

namespace Velmora::UI::Pages::Testing {
namespace {

using namespace UI::Shared::Components::InAppEvents::Zentra2026;
using UI::Shared::Components::InAppEvents::IErrorMessageReporter;
using Level = IErrorMessageReporter::Level;

// The key is in capitals here, while the ended event below uses small letters; the page has to
// accept both spellings.
constexpr std::string_view kVisible =
    R"([{"key":"ZENTRA2026","routeSlug":"annual-meeting","state":0}])";

// Builds the content with the given number of cards, titled T0, T1 and so on; 0 gives an empty
// waysToUse list. Each card has a padded icon key and three sample questions of which only the
// middle one has text, so the counts in the tests show whether trimming and skipping work.
std::string Cards(int count) {
    std::string cards;
    for (int i = 0; i < count; ++i) {
        // The comma goes before each card but the first, which keeps the list valid JSON for any
        // count.
        if (i) cards += ",";
        cards += R"({"icon":" clinical ","title":"T)" + std::to_string(i) +
                 R"(","sampleQuestions":["  ","Dose of X?",""]})";
    }
    return R"({"headline":"Meet us","openChatCtaLabel":"Open chat","waysToUse":[)" + cards + "]}";
}

class EventPageTest : public EngagementRig {
protected:
    // Sets the answers for one render. The old ones must go first, because the first match wins
    // and a second call would otherwise change nothing. An empty content or status is served as
    // 404, which is how a test says that the server has none.
    void Serve(std::string visible, std::string content, std::string status) {
        ClearAnswers();
        Answer("in-app-events/visible", {200, std::move(visible)});
        Answer("/content", {content.empty() ? 404 : 200, std::move(content)});
        Answer("/status", {status.empty() ? 404 : 200, std::move(status)});
    }
    // The reference points into the navigation history, so use it at once and not across a further
    // navigation; the history must have at least one entry.
    const Velmora::Components::NavigationManager::HistoryEntry& LastNavigation() {
        return navigation->History().back();
    }
};

TEST_F(EventPageTest, LoadsItsThreeRequestsAtOnceAndRotatesFourAccents) {
    Serve(std::string(kVisible), Cards(5),
          R"({"hasEntered":false,"isEligible":true,"isOpen":true})");
    auto page = Page().Render<Zentra2026Page>();
    Page().RunUntilIdle();
    ASSERT_FALSE(page->IsLoading());
    const auto sent = auth.Server->Requests();
    // Stops the test here if requests are lacking, since the next line indexes into the list. The
    // content request is expected second.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_NE(sent[1].Uri.find("zentra2026/content?locale="), std::string::npos);

    std::vector<std::string> accents;
    for (auto* card : Page().FindAll(".event-card")) {
        // Cuts off the leading "event-card ", so "event-card event-card--accent-0" leaves
        // "event-card--accent-0". The shared class must therefore come first in the attribute,
        // followed by nothing but the accent.
        accents.push_back(
            card->GetAttribute("class").value().substr(std::string("event-card ").size()));
    }
    // Five cards are one more than there are accents, so the card at index 4 has to start again at
    // accent 0.
    EXPECT_EQ(accents, (std::vector<std::string>{"event-card--accent-0", "event-card--accent-1",
                                                 "event-card--accent-2", "event-card--accent-3",
                                                 "event-card--accent-0"}));
    EXPECT_EQ(Page().FindAll(".event-card__question").size(), 5u) << "blank questions skipped";
    EXPECT_EQ(Page().FindAll("[data-icon=clinical]").size(), 5u) << "the key is trimmed";
    EXPECT_TRUE(Page().Find(".contest-card").HasClass("contest-card--eligible"));
    EXPECT_EQ(Page().FindAll(".event-cta").size(), 1u);
}

TEST_F(EventPageTest, ASampleQuestionGoesToTheChatAsItIsAndBlankOnesDoNothing) {
    Serve(std::string(kVisible), Cards(1), "");
    auto page = Page().Render<Zentra2026Page>();
    Page().RunUntilIdle();
    // The start of the page may have added history entries of its own, so the blank questions are
    // judged by the count not growing from here.
    const auto before = navigation->History().size();
    page->AskSampleQuestion("   ");
    page->AskSampleQuestion("\u00a0\u3000\u2003");  // no-break, ideographic and em spaces
    EXPECT_EQ(navigation->History().size(), before);
    EXPECT_FALSE(Service<UI::Shared::Services::DataTransferService>()->PendingChatQuestion);

    // The click hands the question over through the shared DataTransferService and then goes to
    // the start page. The entry is pushed and not replaced, so the event page stays in the
    // history.
    Page().Click(Page().Find(".event-card__question"));
    EXPECT_EQ(Service<UI::Shared::Services::DataTransferService>()->PendingChatQuestion,
              "Dose of X?");
    EXPECT_EQ(LastNavigation().Uri, "app://velmora/");
    EXPECT_FALSE(LastNavigation().Options.ReplaceHistoryEntry);
    EXPECT_EQ(Page().TryFind(".contest-card"), nullptr) << "no status, no card";
}

TEST_F(EventPageTest, SwitchOffOrNoVisibleEventReplacesThePageWithTheStartPage) {
    const struct {
        bool Events;
        std::string Visible;
    } cases[] = {{false, std::string(kVisible)}, {true, "[]"}, {true, R"([{"key":"other"}])"}};
    // Three ways to have no event to show: the switch is off although the event is visible, the
    // list is empty, or the list has only an event with another key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Visible);
        flags->InAppEvents = c.Events;
        Serve(c.Visible, Cards(1), "");
        // This is the rig's own page member, dropped so that each case starts afresh. The local
        // below has another name because a local called page would hide it.
        page.reset();
        auto eventPage = Page().Render<Zentra2026Page>();
        Page().RunUntilIdle();
        // The page stays in its loading state while it leaves, so none of its content is
        // presented.
        EXPECT_TRUE(eventPage->IsLoading());
        EXPECT_EQ(LastNavigation().Uri, "app://velmora/");
        EXPECT_TRUE(LastNavigation().Options.ReplaceHistoryEntry);
    }
}

TEST_F(EventPageTest, AnEndedEventThanksWithoutCardsAndContestCardsFollowTheStatus) {
    // The content has a card and the status has an open, entered contest, so their absence below
    // comes from state 1 and not from lacking data. The blank button label is what the last check
    // on .event-cta goes with.
    Serve(R"([{"key":"zentra2026","state":1}])",
          R"({"thankYouHeadline":"Thanks","openChatCtaLabel":"","waysToUse":[{"title":"x"}]})",
          R"({"hasEntered":true,"isOpen":true})");
    Page().Render<Zentra2026Page>();
    Page().RunUntilIdle();
    EXPECT_EQ(Page().Find(".event-thanks__headline").TextContent(), "Thanks");
    EXPECT_EQ(Page().TryFind(".event-card"), nullptr);
    EXPECT_EQ(Page().TryFind(".contest-card"), nullptr);
    EXPECT_EQ(Page().TryFind(".event-cta"), nullptr);

    // Each status leaves out the flags it doesn't name. Eligible alone gives no card, entered
    // alone and open alone have their own class, and entered together with eligible shows as
    // eligible.
    const struct {
        std::string Status;
        std::string Class;  // empty: no card
    } cases[] = {
        {R"({"isEligible":true})", ""},
        {R"({"hasEntered":true})", "contest-card--entered"},
        {R"({"isOpen":true})", "contest-card--open"},
        {R"({"hasEntered":true,"isEligible":true})", "contest-card--eligible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Status);
        Serve(std::string(kVisible), Cards(0), c.Status);
        page.reset();
        Page().Render<Zentra2026Page>();
        Page().RunUntilIdle();
        auto* card = Page().TryFind(".contest-card");
        if (c.Class.empty()) {
            EXPECT_EQ(card, nullptr);
        } else {
            // A fatal check, because the next line uses the pointer; it ends the whole test, so
            // later cases don't run after it fails.
            ASSERT_NE(card, nullptr);
            EXPECT_TRUE(card->HasClass(c.Class));
        }
    }
}

class ContestEntryTest : public EngagementRig {};

TEST_F(ContestEntryTest, ShowsOneOfFourViewsAndReportsBeforeAndAfterTheEntry) {
    // Status 2 splits by eligibility: eligible gives the entered view, not eligible the pending
    // one. The unknown status 9 also falls to pending. The case without an answer is served as 500
    // and gives the view whose link leads to the start page instead of the event.
    const struct {
        std::string Answer;
        std::string Class;
        std::string Href;
    } cases[] = {
        {R"({"status":2,"isEligible":true,"alreadyEntered":true})",
         "contest-entry--entered-eligible", "/annual-meeting"},
        {R"({"status":2,"isEligible":false,"alreadyEntered":true})", "contest-entry--pending",
         "/annual-meeting"},
        {R"({"status":1,"isEligible":true})", "contest-entry--eligible", "/annual-meeting"},
        {R"({"status":9})", "contest-entry--pending", "/annual-meeting"},
        {"", "contest-entry--none", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        ClearAnswers();
        Answer("contests/zentra2026/enter", {c.Answer.empty() ? 500 : 200, c.Answer});
        // The reporter lives as long as the fixture, so it is emptied for each case; the check for
        // exactly two reports counts one render only.
        reporter->Reports.clear();
        page.reset();
        Page().Render<Zentra2026ContestEntry>();
        Page().RunUntilIdle();
        EXPECT_TRUE(Page().Find(".contest-entry__card").HasClass(c.Class));
        EXPECT_EQ(Page().Find(".contest-entry__action").GetAttribute("href"), c.Href);
        ASSERT_EQ(reporter->Reports.size(), 2u);
        EXPECT_EQ(reporter->Reports[0].Tags.at("contest.stage"), "entering");
        const auto& after = reporter->Reports[1];
        EXPECT_EQ(after.ReportLevel, c.Answer.empty() ? Level::Warning : Level::Info);
        // The flag is in the extras only if the server gave an answer; after a failure the report
        // is a warning without it, but it still names the contest.
        EXPECT_EQ(after.Extras.contains("isEligible"), !c.Answer.empty());
        EXPECT_EQ(after.Extras.at("contestKey"),
                  IErrorMessageReporter::ExtraValue(std::string("zentra2026")));
    }
    // The result report carries both flags, also false ones, and the status by name or number.
    EXPECT_EQ(reporter->Reports.size(), 2u);
}

TEST_F(ContestEntryTest, TheResultReportNamesTheStatusAndCarriesFalseFlags) {
    Answer("contests/zentra2026/enter", {200, R"({"status":9,"isEligible":false})"});
    Page().Render<Zentra2026ContestEntry>();
    Page().RunUntilIdle();
    using Value = IErrorMessageReporter::ExtraValue;
    // Index 1 is the report after the entry; index 0 is the one made before the request. A status
    // without a name is written as its number in text, "9", and alreadyEntered, absent from the
    // answer, is reported as false.
    const auto& extras = reporter->Reports.at(1).Extras;
    EXPECT_EQ(extras.at("status"), Value(std::string("9")));
    EXPECT_EQ(extras.at("isEligible"), Value(false));
    EXPECT_EQ(extras.at("alreadyEntered"), Value(false));
}

TEST_F(ContestEntryTest, ASignedOutMemberGoesToTheLoginWithTheEntryAsReturnAddress) {
    // The fresh token storage takes the place of the rig's own before the render, which is what
    // makes the member signed out in this test.
    auth.Store = std::make_shared<Velmora::Shared::Testing::FakeTokenStorage>();
    auto entry = Page().Render<Zentra2026ContestEntry>();
    Page().RunUntilIdle();
    auto hub = Service<UI::Shared::Services::DataTransferService>();
    // The return address is kept in two places, the shared service and the storage, and both have
    // to agree.
    EXPECT_EQ(hub->PostLoginReturnUrl, "/annual-meeting/enter");
    EXPECT_EQ(storage->Items.at("Velmora.PostLoginReturnUrl"), "/annual-meeting/enter");
    EXPECT_EQ(navigation->History().back().Uri, "app://velmora/login");
    EXPECT_TRUE(navigation->History().back().Options.ReplaceHistoryEntry);
    EXPECT_TRUE(entry->IsLoading());
    // No entry may be sent for a signed-out member; the single report has its own stage instead of
    // "entering".
    EXPECT_TRUE(RequestsTo("/enter").empty());
    ASSERT_EQ(reporter->Reports.size(), 1u);
    EXPECT_EQ(reporter->Reports[0].Tags.at("contest.stage"), "signed-out");
}

TEST_F(ContestEntryTest, EventsSwitchedOffLeaveForTheStartPageWithOneWarning) {
    flags->InAppEvents = false;
    Page().Render<Zentra2026ContestEntry>();
    Page().RunUntilIdle();
    EXPECT_EQ(navigation->History().back().Uri, "app://velmora/");
    EXPECT_TRUE(navigation->History().back().Options.ReplaceHistoryEntry);
    ASSERT_EQ(reporter->Reports.size(), 1u);
    EXPECT_EQ(reporter->Reports[0].ReportLevel, Level::Warning);
    // The switch is checked before anything is asked, so the server sees no request at all.
    EXPECT_TRUE(auth.Server->Requests().empty());
}

}  // namespace
}  // namespace Velmora::UI::Pages::Testing
