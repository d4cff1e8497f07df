/*
 * Checks what a click on a citation chip does: it keeps the resource on the shared transfer state,
 * records an event, hides the chat bubble and opens the viewer's address. Show fills in a fixed
 * title, page and message, so a test passes only what it varies. The outcome is read from the
 * fixture's objects, not from the chip. The saving is part of the click: when it fails, the viewer
 * is not opened.
 */
#include <gtest/gtest.h>

#include "ui/answers/AnswersFixture.h"
#include "ui/answers/ChatCitation.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

class ChatCitationTest : public Answers::Testing::AnswersFixture {
protected:
    // The default number 2 is the one expected in the event's payload; without a number the chip
    // shows the bare title.
    std::shared_ptr<ChatCitation> Show(std::optional<int> resourceId, std::optional<int> versionId,
                                       std::optional<std::string> quote,
                                       std::optional<int> number = 2) {
        return page->Render<ChatCitation>([&](ChatCitation& chip) {
            chip.Title = "Guide";
            chip.ResourceId = resourceId;
            chip.ResourceVersionId = versionId;
            chip.PageNumber = 4;
            chip.Quote = std::move(quote);
            chip.Number = number;
            chip.MessageId = 41;
        });
    }
};

TEST_F(ChatCitationTest, NavigatesToTheViewerRoute) {
    struct Case {
        const char* name;
        std::optional<int> resourceId;
        std::optional<int> versionId;
        std::optional<std::string> quote;
        std::string expectedUri;
        std::optional<std::string> expectedTarget;
    };
    // 120 letters, a blank and 150 more letters: a cut anywhere inside the second word goes back
    // to the blank, which leaves just the 120 letters in the address.
    const std::string longQuote = std::string(120, 'a') + " " + std::string(150, 'b');
    // In the first case the curly quotes and the ellipsis are trimmed, and "5 mg & more" is then
    // encoded as "5+mg+%26+more". A missing version leaves its parameter out, whereas a missing
    // resource keeps an empty id and gives the event no target.
    const Case cases[] = {
        {"with version", 12, 7, "“5 mg & more…”",
         "app://velmora/"
         "view-resource?id=12&page=4&search=5+mg+%26+more&origin=citation&versionId=7",
         "resource:12:page:4"},
        {"without version", 12, std::nullopt, "dose",
         "app://velmora/view-resource?id=12&page=4&search=dose&origin=citation",
         "resource:12:page:4"},
        {"without resource", std::nullopt, std::nullopt, std::nullopt,
         "app://velmora/view-resource?id=&page=4&search=&origin=citation", std::nullopt},
        {"quote of trim characters only", 1, std::nullopt, " \"… ",
         "app://velmora/view-resource?id=1&page=4&search=&origin=citation", "resource:1:page:4"},
        {"long quote cut at a word", 1, std::nullopt, longQuote,
         "app://velmora/view-resource?id=1&page=4&search=" + std::string(120, 'a') +
             "&origin=citation",
         "resource:1:page:4"},
    };
    for (const auto& c : cases) {
        // Events of the case before would break the count of one below. The script calls are not
        // cleared, which is why five hides are expected after the loop.
        engagement->Events.clear();
        auto chip = Show(c.resourceId, c.versionId, c.quote);
        page->Click(page->Find("a.chat-citation"));
        EXPECT_EQ(navigation->Uri(), c.expectedUri) << c.name;
        ASSERT_EQ(engagement->Events.size(), 1u) << c.name;
        EXPECT_EQ(engagement->Events[0].EventType, "citation_open");
        EXPECT_EQ(engagement->Events[0].TargetKey, c.expectedTarget) << c.name;
        EXPECT_EQ(engagement->Events[0].PayloadJson, R"({"CitationNumber":2})");
        // In the case without a resource this also shows that the 12 of the case before is no
        // longer there.
        EXPECT_EQ(dataTransfer->OpenResourceId, c.resourceId);
        EXPECT_EQ(page->TryFind(".chat-citation--loading"), nullptr);
        // Only one chip may be on the page, or the next Find could click the old one.
        page->Remove(*chip);
    }
    const auto hides = js->CallsTo(std::string(Velmora::Names::ScriptFunctions::HideChatBubble));
    ASSERT_EQ(hides.size(), 5u);
    EXPECT_EQ(hides[0].Argument<std::string>(0), Velmora::Names::ElementIds::ChatBubblePanel);
}

TEST_F(ChatCitationTest, RemembersTheResourceWithItsCover) {
    dataTransfer->Resources =
        std::make_shared<std::vector<Velmora::Shared::Models::Resources::ResourceDTO>>(1);
    // The same id as the chip's, since the cover is taken from the list entry of that resource.
    dataTransfer->Resources->at(0).ResourceId = 12;
    dataTransfer->Resources->at(0).CoverImageUrl = "https://x/cover.png";
    Show(12, std::nullopt, "dose");
    page->Click(page->Find("a.chat-citation"));
    EXPECT_EQ(dataTransfer->OpenResourceTitle, "Guide");
    EXPECT_EQ(dataTransfer->OpenResourcePageNumber, 4);
    EXPECT_EQ(dataTransfer->OpenResourceSearchPhrase, "dose");
    EXPECT_EQ(dataTransfer->OpenResourceCoverImageUrl, "https://x/cover.png");
    EXPECT_FALSE(storage->Items().empty());
    // What was stored is the opened resource: a hub of the next start reads it back.
    UI::Shared::Services::DataTransferService next(storage, localization);
    // The second hub shares only storage and localization with the first, so the values checked
    // below must have come from storage.
    page->Dispatcher().RunUntilComplete(next.LoadFromStorage(), std::chrono::seconds(5));
    EXPECT_EQ(next.OpenResourceId, 12);
    EXPECT_EQ(next.OpenResourceTitle, "Guide");
    EXPECT_EQ(next.OpenResourcePageNumber, 4);
    EXPECT_EQ(next.OpenResourceSearchPhrase, "dose");
    EXPECT_EQ(next.OpenResourceCoverImageUrl, "https://x/cover.png");
}

TEST_F(ChatCitationTest, AFailedSaveLeavesTheSpinnerAndTheViewerClosed) {
    // Set before the click, so that the save made by the click is the one that fails.
    storage->SetFailure(std::make_exception_ptr(std::runtime_error("disk full")));
    Show(12, std::nullopt, "dose");
    page->Click(page->Find("a.chat-citation"));
    // The click ends at the failed save, so the steps after it, taking the spinner away and
    // navigating, are not reached.
    EXPECT_NE(page->TryFind(".chat-citation--loading"), nullptr);
    EXPECT_EQ(navigation->Uri(), "app://velmora/chat");
    // The failure is reported on the page and does not come out of Click.
    EXPECT_FALSE(page->Errors().empty());
}

TEST_F(ChatCitationTest, ShowsTitleWithOrWithoutNumberAndTheNoticeForm) {
    Show(12, std::nullopt, "q", std::nullopt);
    EXPECT_EQ(page->Find(".chat-citation__title").TextContent(), "Guide");
    auto notice = page->Render<ChatCitation>([](ChatCitation& chip) {
        chip.Title = "Outside";
        chip.IsExternalRedirect = true;
    });
    // The first chip is still on the page, so the selector has to name the external form to reach
    // the second title.
    EXPECT_EQ(page->Find(".chat-citation--external .chat-citation__title").TextContent(),
              "Outside");
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
