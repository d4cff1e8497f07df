// The announcements page: the cached list, the celebration before the mark-read request, and
// what a refused or failed request leaves behind.
#include <gtest/gtest.h>

#include "ui/pages/Announcements.h"
#include "ui/pages/PagesRig.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages::Testing {
namespace {

using Velmora::Shared::Models::Announcements::AnnouncementDTO;

// A single announcement, so lookups by class can match only one card.
constexpr std::string_view kLatest =
    R"([{"announcementId":2,"date":"2026-03-02T09:00:00Z","title":"Offline",)"
    R"("content":"<p>Now <strong>offline</strong></p>"}])";

class AnnouncementsTest : public PagesRig {
protected:
    AnnouncementsTest() {
        SignIn("");
        Answer("announcements/latest", 200, std::string(kLatest));
        Answer("announcements/mark-all-read", 200);
    }
    // The service holds the list and the unread flag outside the page. Tests set them before a
    // render and read them afterwards, and a second render in the same test finds what the first
    // one left.
    std::shared_ptr<UI::Shared::Services::DataTransferService> Hub() {
        return Service<UI::Shared::Services::DataTransferService>();
    }
    // These counters cover the whole test, not the latest render, so a second visit is checked
    // against the running total.
    std::size_t Fetches() const { return RequestsTo("announcements/latest").size(); }
    std::size_t MarkReads() const { return RequestsTo("announcements/mark-all-read").size(); }
    std::size_t Confetti() const {
        return js->CallsTo(Names::ScriptFunctions::LaunchConfetti).size();
    }
};

TEST_F(AnnouncementsTest, FetchesOnceShowsServerHtmlAsMarkupAndKeepsTheList) {
    Page().Render<Announcements>();
    EXPECT_EQ(Fetches(), 1u);
    // The page says what it is at the top of its outline; each card is a section under it.
    EXPECT_EQ(Page().Find("[data-scope=announcements] h1").TextContent(), "Announcements");
    EXPECT_EQ(Page().Find(".announcement-title").TextContent(), "Offline");
    EXPECT_EQ(Page().Find(".announcement-date").TextContent(), "2 March 2026");
    EXPECT_EQ(
        Page().Find(Names::ServerHtml::Element).GetAttribute(Names::ServerHtml::HtmlAttribute),
        "<p>Now <strong>offline</strong></p>");
    // The second page takes the list from the service, so the count stays at 1. The unread flag
    // was never set, so neither visit celebrates or sends a mark-read request.
    Page().Render<Announcements>();
    EXPECT_EQ(Fetches(), 1u) << "the kept list is used however old";
    EXPECT_EQ(Confetti(), 0u);
    EXPECT_EQ(MarkReads(), 0u);
}

TEST_F(AnnouncementsTest, AnEmptyOrNullListIsFetchedAgain) {
    // An empty list counts as no list, so the first render fetches despite it. The null answer
    // then leaves the service without a list, and the second render fetches again, which makes
    // two.
    Hub()->Announcements = std::make_shared<std::vector<AnnouncementDTO>>();
    Answer("announcements/latest", 200, "null");
    Page().Render<Announcements>();
    EXPECT_EQ(Page().Find(".announcements-empty").TextContent(), "There are no announcements yet.");
    EXPECT_EQ(Hub()->Announcements, nullptr);
    Page().Render<Announcements>();
    EXPECT_EQ(Fetches(), 2u);
}

TEST_F(AnnouncementsTest, UnreadAnnouncementsCelebrateThenMarkReadAndClearTheDot) {
    Hub()->SetHasUnreadAnnouncements(true);
    int changes = 0;
    // Subscribed after the flag was raised, so the single change counted at the end is the
    // clearing of the flag.
    auto subscription = Hub()->OnUnreadAnnouncementsChanged.Subscribe([&] { ++changes; });
    // The script call stays pending until Complete, which lets the test look at the page between
    // the celebration and the request. Without the hold, the order of the two could not be seen.
    js->Setup(std::string(Names::ScriptFunctions::LaunchConfetti)).Holds();
    auto page = Page().Render<Announcements>();
    EXPECT_EQ(MarkReads(), 0u) << "the request waits for the celebration";
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::LaunchConfetti).at(0).Argument<int>(0), 1500);
    // Loading has already ended here although no card is shown, so the two states are separate:
    // the fetch is done, but the list is still held back.
    EXPECT_TRUE(page->IsLoading() == false && Page().TryFind(".announcement-card") == nullptr)
        << "a fresh list shows once the celebration and the request are done";
    // Ends the celebration. Only now may the mark-read request go out, and the flag is cleared
    // once that request has succeeded.
    js->Complete(Names::ScriptFunctions::LaunchConfetti);
    Page().RunUntilIdle();
    EXPECT_NE(Page().TryFind(".announcement-card"), nullptr);
    EXPECT_EQ(MarkReads(), 1u);
    EXPECT_EQ(RequestsTo("announcements/mark-all-read")[0].Body, "");
    EXPECT_FALSE(Hub()->HasUnreadAnnouncements());
    EXPECT_EQ(changes, 1);
}

// Covers an error status first and then a server that cannot be reached. The flag survives both,
// so each visit celebrates again, giving two launches, and neither failure reaches the renderer's
// error list.
TEST_F(AnnouncementsTest, ARefusedOrFailedMarkReadKeepsTheDotForTheNextVisit) {
    Hub()->SetHasUnreadAnnouncements(true);
    Answer("announcements/mark-all-read", 500);
    Page().Render<Announcements>();
    EXPECT_TRUE(Hub()->HasUnreadAnnouncements());
    Unreachable("announcements/mark-all-read");
    Page().Render<Announcements>();
    EXPECT_TRUE(Hub()->HasUnreadAnnouncements());
    EXPECT_EQ(Confetti(), 2u);
    EXPECT_TRUE(Page().Errors().empty());
}

// The flag is set, yet a 503 on the list ends the visit before the celebration. With nothing to
// show, the announcements must not be marked as read.
TEST_F(AnnouncementsTest, AFailedFetchShowsTheEmptyTextWithoutCelebrating) {
    Hub()->SetHasUnreadAnnouncements(true);
    Answer("announcements/latest", 503);
    auto page = Page().Render<Announcements>();
    EXPECT_FALSE(page->IsLoading());
    EXPECT_NE(Page().TryFind(".announcements-empty"), nullptr);
    EXPECT_EQ(Confetti(), 0u);
    EXPECT_EQ(MarkReads(), 0u);
}

TEST_F(AnnouncementsTest, TheButtonFiresThreeShortBursts) {
    Page().Render<Announcements>();
    Page().Click(Page().Find(".announcements-confetti"));
    // The unread flag is not set, so all three launches come from the click. Each is given 800,
    // against the 1500 of the celebration for unread announcements.
    const auto calls = js->CallsTo(Names::ScriptFunctions::LaunchConfetti);
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) EXPECT_EQ(call.Argument<int>(0), 800);
}

}  // namespace
}  // namespace Velmora::Desktop::Components::Pages::Testing
