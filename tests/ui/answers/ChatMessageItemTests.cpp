/*
 * Renders chat messages and checks how each role looks, how a finished answer differs from one in
 * progress, when an item renders again and how its image viewer opens. Show hands the item the
 * test's own message object, so a test can change the text in place and call NotifyChanged, which
 * finds the item through a static registry. Such renders are queued, so the page is run until idle
 * before a test reads it. Tests of rendering compare counts with one taken after the first render,
 * as only the difference matters.
 */
#include <gtest/gtest.h>

#include "ui/answers/AnswersFixture.h"
#include "ui/answers/ChatMessageItem.h"
#include "ui/answers/MessageItemRegistry.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageProgressPhase;
using Velmora::Shared::Models::Chat::MessageRole;

// Three tags but two sources: the Guide is cited twice for page 4, once in capitals and without a
// version, and still counts as one. The expected numbers are therefore [1] for the Guide and [2]
// for the Atlas.
const std::string TwoSources =
    R"(Dose <citation title="Guide" resource="12" page="4" version="7">5 mg</citation> then )"
    R"(<CITE title="Guide" resource="12" page="4">again</CITE> and )"
    R"(<source title="Atlas" resource="3" page="9">other</source>.)";

class ChatMessageItemTest : public Answers::Testing::AnswersFixture {
protected:
    // The item shares the message with the caller, which the tests that append to its text depend
    // on.
    std::shared_ptr<ChatMessageItem> Show(std::shared_ptr<MessageDTO> message,
                                          bool inProgress = false) {
        return page->Render<ChatMessageItem>([&](ChatMessageItem& item) {
            item.Message = std::move(message);
            item.InProgress = inProgress;
        });
    }
};

TEST_F(ChatMessageItemTest, RendersByRole) {
    struct Case {
        const char* name;
        MessageDTO message;
        const char* expectedText;
        bool hasAnswer;
    };
    // Each refinement gets a sign in front, a general one if its text is not known. Blank user
    // text, an empty answer and a placeholder show no text, and only an assistant message that has
    // text gets the markdown element.
    const Case cases[] = {
        {"known refinement", MessageDTO(MessageRole::RefinementAction, "Make it shorter"),
         "✂️Make it shorter", false},
        {"unknown refinement", MessageDTO(MessageRole::RefinementAction, "Other"), "✨Other", false},
        {"user message", MessageDTO(MessageRole::User, "Hello"), "Hello", false},
        {"white-space user text", MessageDTO(MessageRole::User, "  ", {}), "", false},
        {"empty answer", MessageDTO(MessageRole::Assistant, ""), "", false},
        {"placeholder", MessageDTO(MessageRole::Placeholder, "Loading"), "", false},
        {"answer", MessageDTO(MessageRole::Assistant, "Hi"), "Velmora AI", true},
    };
    for (const auto& c : cases) {
        // Each item gets its own copy of the message, as the cases are constant.
        auto item = Show(std::make_shared<MessageDTO>(c.message));
        // An answer's own text is its header; its actions follow below.
        const auto* header = page->TryFind(".answer__header");
        EXPECT_EQ(header ? header->TextContent() : page->Find(".chat-message").TextContent(),
                  c.expectedText)
            << c.name;
        EXPECT_EQ(page->TryFind("velmora-markdown") != nullptr, c.hasAnswer) << c.name;
        // Removed so that the searches of the next case cannot find this item's elements.
        page->Remove(*item);
    }
    auto item = Show(std::make_shared<MessageDTO>(
        MessageRole::User, "look", std::vector<std::string>{"https://x/a.png", "https://x/b.png"}));
    const auto images = page->FindAll(".user-bubble__image img");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1]->GetAttribute("src"), "https://x/b.png");
    EXPECT_EQ(images[0]->GetAttribute("alt"), "Attached image");
}

TEST_F(ChatMessageItemTest, FinishedAnswerShowsStripTextAndNumberedSourcesInOrder) {
    auto message = std::make_shared<MessageDTO>(MessageRole::Assistant, TwoSources);
    message->MessageId = 41;
    // Three kinds of payload: none, a valid one and one that is not JSON. The last must not cost
    // the phase its chip.
    message->ProgressPhases = std::vector<MessageProgressPhase>{
        {"thinking", std::nullopt}, {"searching", R"({"query":"dose"})"}, {"found", "{not json"}};
    Show(message);

    const auto& root = page->Find(".chat-message");
    ASSERT_GE(root.Children().size(), 2u);
    EXPECT_EQ(page->FindAll(".progress-strip__chip").size(),
              3u);  // the broken payload keeps its chip
    // The label of the second phase takes the query from its payload, so {"query":"dose"} becomes
    // "Searching: dose".
    EXPECT_EQ(page->FindAll(".progress-strip__label")[1]->TextContent(), "Searching: dose");
    const auto& markdown = page->Find("velmora-markdown");
    // The markdown element is handed the text with its citation tags still in it; the chips below
    // are drawn in addition.
    EXPECT_EQ(markdown.GetAttribute("text"), TwoSources);
    EXPECT_EQ(markdown.GetAttribute("streaming"), "false");
    EXPECT_EQ(markdown.GetAttribute("message-id"), "41");

    const auto chips = page->FindAll(".chat-citation__title");
    // Numbers follow the first mention, and the second mention of the Guide adds no chip.
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0]->TextContent(), "[1] Guide");
    EXPECT_EQ(chips[1]->TextContent(), "[2] Atlas");
    auto& toggle = page->Find("button.answer-sources__toggle");
    EXPECT_EQ(toggle.TextContent(), "Show sources (2)");
    // The list's id is made from the message id, and the toggle has to name the same id, or the
    // two are no longer linked for assistive technology.
    EXPECT_EQ(toggle.GetAttribute("aria-controls"), "answer-sources-41");
    EXPECT_EQ(page->Find("#answer-sources-41").GetAttribute("class"), "answer-sources__list");

    page->Click(toggle);
    // The toggle is looked up again, so the check reads what the page holds after the render and
    // not the node from before the click.
    EXPECT_EQ(page->Find("button.answer-sources__toggle").TextContent(), "Hide sources");
    EXPECT_EQ(page->Find("#answer-sources-41").GetAttribute("class"),
              "answer-sources__list answer-sources__list--open");
}

// The blocks of a finished answer, top to bottom: header, mode tabs, body; inside the body the
// text, the action bar, then the sources. Dialogs are no blocks: they open above the page.
TEST_F(ChatMessageItemTest, AnswerBlocksComeInReadingOrder) {
    auto message = std::make_shared<MessageDTO>(MessageRole::Assistant, TwoSources);
    message->MessageId = 9;
    Show(message);
    // Lists the direct child elements by class, or by tag name where there is no class, as with
    // velmora-markdown. Text nodes and dialogs are left out.
    auto classesOf = [](const ::Velmora::Components::Testing::DomNode& parent) {
        std::vector<std::string> classes;
        for (const auto& child : parent.Children())
            if (child->IsElement() && child->TagName() != "dialog")
                classes.push_back(child->GetAttribute("class").value_or(child->TagName()));
        return classes;
    };
    EXPECT_EQ(classesOf(page->Find(".answer")),
              (std::vector<std::string>{"answer__header", "answer-modes", "answer__body"}));
    EXPECT_EQ(classesOf(page->Find(".answer__body")),
              (std::vector<std::string>{"velmora-markdown", "answer-actions", "answer-sources"}));
}

TEST_F(ChatMessageItemTest, AnswerInProgressShowsOnlyTheCleanedTextAndTheNotice) {
    // The text ends inside a citation that is not closed yet. That part is held back while the
    // answer is in progress, so the reader sees neither a raw tag nor half a quote.
    auto message = std::make_shared<MessageDTO>(
        MessageRole::Assistant, TwoSources + " [[searching]] <citation title=\"X\">part");
    // The phases are given on purpose: the strip must stay away because the answer is in progress,
    // not for want of phases.
    message->ProgressPhases = std::vector<MessageProgressPhase>{{"thinking", std::nullopt}};
    Show(message, true);
    EXPECT_EQ(page->TryFind(".progress-strip"), nullptr);
    EXPECT_EQ(page->TryFind(".answer-sources"), nullptr);
    const auto& markdown = page->Find("velmora-markdown");
    EXPECT_EQ(markdown.GetAttribute("streaming"), "true");
    // The text is split over two attributes, and only their sum is checked, so the place of the
    // split is free to change.
    EXPECT_EQ(*markdown.GetAttribute("text") + *markdown.GetAttribute("tail"),
              TwoSources + " [[searching]] ");
    EXPECT_FALSE(markdown.HasAttribute("message-id"));
    // The notice is named by the [[searching]] marker in the text.
    EXPECT_EQ(page->Find("[data-notice=searching]").TextContent(), "Looking up more sources…");
    EXPECT_EQ(page->Find(".answer__avatar").GetAttribute("class"),
              "answer__avatar answer__avatar--streaming");
}

TEST_F(ChatMessageItemTest, StudyModeShowsTheDeckOfTheHandedTextOnlyOnceFinished) {
    // Two pairs of question and answer make two cards, hence "Card 1 of 2" below. The message
    // itself holds no pair, so a deck can only come from this text.
    const std::string cards = "**Q1:** Why?\n**A1:** Because.\n**Q2:** How?\n**A2:** So.";
    auto message = std::make_shared<MessageDTO>(MessageRole::Assistant, "Plain answer.");
    message->MessageId = 5;
    auto item = Show(message);

    item->OnAnswerModeChanged(ChatMessageItem::StudyMode, cards);
    page->RunUntilIdle();
    EXPECT_EQ(page->Find(".study-deck").GetAttribute("data-message-id"), "5");
    EXPECT_EQ(page->Find(".study-deck__progress").TextContent(), "Card 1 of 2");

    // No transform text yet: the deck reads the message, which has no cards.
    item->OnAnswerModeChanged(ChatMessageItem::StudyMode, std::nullopt);
    page->RunUntilIdle();
    EXPECT_EQ(page->TryFind(".study-deck"), nullptr);
    // Without cards the item falls back to the message's text, although the mode is still study.
    EXPECT_EQ(page->Find("velmora-markdown").GetAttribute("text"), "Plain answer.");

    // Text handed over with mode 0 takes the place of the message's own text.
    item->OnAnswerModeChanged(0, "Full answer.");
    page->RunUntilIdle();
    EXPECT_EQ(page->Find("velmora-markdown").GetAttribute("text"), "Full answer.");

    // The cards are handed over again, so that the running answer is the one reason left for the
    // deck not to show.
    item->OnAnswerModeChanged(ChatMessageItem::StudyMode, cards);
    page->SetParameters(item, [](ChatMessageItem& i) { i.InProgress = true; });
    EXPECT_EQ(page->TryFind(".study-deck"), nullptr);
    EXPECT_EQ(page->Find("velmora-markdown").GetAttribute("streaming"), "true");
}

TEST_F(ChatMessageItemTest, NotifyChangedRendersOnlyTheItemOfThatMessage) {
    auto streamed = std::make_shared<MessageDTO>(MessageRole::Assistant, "");
    ChatMessageItem::NotifyChanged(*streamed);  // no item yet: nothing happens
    auto other = Show(std::make_shared<MessageDTO>(MessageRole::User, "q"));
    auto live = Show(streamed, true);
    // Both counts are taken once the two items are drawn, so the first renders do not count.
    const int otherRenders = page->RenderCount(*other);
    const int liveRenders = page->RenderCount(*live);

    *streamed->Text += "Hello";
    ChatMessageItem::NotifyChanged(*streamed);
    // Running the page until idle between the two changes keeps them apart, so two renders can be
    // expected below.
    page->RunUntilIdle();
    *streamed->Text += " world";
    ChatMessageItem::NotifyChanged(*streamed);
    page->RunUntilIdle();

    EXPECT_EQ(page->RenderCount(*live), liveRenders + 2);
    // The other item is on the same page but holds another message, so a notification for the
    // streamed one must not reach it.
    EXPECT_EQ(page->RenderCount(*other), otherRenders);
    EXPECT_EQ(page->Find("velmora-markdown").GetAttribute("text"), "Hello world");
}

// The chat renders its list, and the list every item, on each progress event, message and
// filing: a finished item drawn for the same message renders nothing then, while its own
// changes, a new message and an answer in progress still render it.
TEST_F(ChatMessageItemTest, AParentRenderOfTheSameFinishedMessageRendersNothing) {
    auto finished = std::make_shared<MessageDTO>(MessageRole::Assistant, TwoSources);
    auto item = Show(finished);
    const int renders = page->RenderCount(*item);
    // Hands over the very same object; a finished item then has nothing new to draw.
    page->SetParameters(item, [&](ChatMessageItem& i) { i.Message = finished; });
    EXPECT_EQ(page->RenderCount(*item), renders);

    (void)item->InvokeAsync([item] { item->SourcesExpandedToggle(); });
    page->RunUntilIdle();
    EXPECT_EQ(page->RenderCount(*item), renders + 1);
    EXPECT_NE(page->TryFind(".answer-sources__list--open"), nullptr);

    auto next = std::make_shared<MessageDTO>(MessageRole::Assistant, "Another answer");
    // Another object is a change even though the item stays the same, which makes two renders
    // since the first count.
    page->SetParameters(item, [&](ChatMessageItem& i) { i.Message = next; });
    EXPECT_EQ(page->RenderCount(*item), renders + 2);
    EXPECT_EQ(page->Find("velmora-markdown").GetAttribute("text"), "Another answer");

    auto streaming = std::make_shared<MessageDTO>(MessageRole::Assistant, "so far");
    auto live = Show(streaming, true);
    const int liveRenders = page->RenderCount(*live);
    // An answer in progress grows inside the same object, so the same pointer does not mean the
    // same text and the item has to render.
    page->SetParameters(live, [&](ChatMessageItem& i) { i.Message = streaming; });
    EXPECT_EQ(page->RenderCount(*live), liveRenders + 1);
}

TEST_F(ChatMessageItemTest, ANewMessageObjectIsRegisteredAtOnce) {
    auto first = std::make_shared<MessageDTO>(MessageRole::Assistant, "one");
    auto item = Show(first, true);
    auto second = std::make_shared<MessageDTO>(MessageRole::Assistant, "two");
    // The item moves to the second message without being created again, and its registration has
    // to move along.
    page->SetParameters(item, [&](ChatMessageItem& i) { i.Message = second; });
    const int renders = page->RenderCount(*item);

    *second->Text += " more";
    // Looks the item up by the second message; if that were registered only at a later render,
    // this change would be lost.
    ChatMessageItem::NotifyChanged(*second);
    page->RunUntilIdle();
    EXPECT_EQ(page->RenderCount(*item), renders + 1);
    EXPECT_EQ(page->Find("velmora-markdown").GetAttribute("text"), "two more");
}

TEST_F(ChatMessageItemTest, TheRegistryKeepsNeitherMessagesNorItemsAlive) {
    std::weak_ptr<MessageDTO> gone;
    {
        auto message = std::make_shared<MessageDTO>(MessageRole::Assistant, "x");
        // A weak pointer watches the message without keeping it alive.
        gone = message;
        auto item = Show(message);
        // After this and the end of the block neither the page nor the test should hold the item,
        // so anything still holding the message would show below.
        page->Remove(*item);
    }
    page->RunUntilIdle();
    EXPECT_TRUE(gone.expired());

    // The reverse case: the message lives on while its item goes, so the lookup by this message
    // must find nothing.
    auto kept = std::make_shared<MessageDTO>(MessageRole::Assistant, "y");
    std::weak_ptr<ChatMessageItem> removed;
    {
        auto item = Show(kept);
        removed = item;
        page->Remove(*item);
    }
    page->RunUntilIdle();
    EXPECT_EQ(ChatMessageItem::Registry().Find(*kept), nullptr);
    ChatMessageItem::NotifyChanged(*kept);  // a disposed or freed item: no effect, no failure
    page->RunUntilIdle();
    EXPECT_TRUE(page->Errors().empty());
}

TEST_F(ChatMessageItemTest, CopyTextNumbersTheSourcesOfTheParsedCitations) {
    auto item = Show(std::make_shared<MessageDTO>(MessageRole::Assistant, TwoSources));
    // Each tag gives way to its inner text and the number of its source, so the Guide's [1]
    // appears twice. The list below has one entry per source and quotes the first mention: "5 mg",
    // not "again".
    EXPECT_EQ(item->PrepareContentWithCitations(TwoSources),
              "Dose 5 mg [1] then again [1] and other [2].\n\nSources\n"
              "[1] Guide (p. 4) — \"5 mg\"\n[2] Atlas (p. 9) — \"other\"\n");
}

TEST_F(ChatMessageItemTest, AClickOnAnImageShowsThatImageInTheItemsViewer) {
    auto item = Show(std::make_shared<MessageDTO>(
        MessageRole::User, "look", std::vector<std::string>{"https://x/a.png", "https://x/b.png"}));
    EXPECT_EQ(page->TryFind(".image-viewer"), nullptr);
    // The second image is clicked, so a viewer that just took the first one would fail here.
    page->Click(*page->FindAll(".user-bubble__image img").at(1));
    EXPECT_EQ(page->Find(".image-viewer__image").GetAttribute("src"), "https://x/b.png");

    // The viewer is already open; asking for another image has to replace the one shown.
    auto shown = item->InvokeAsync([item] { return item->ShowImageModal("https://x/a.png"); });
    page->Dispatcher().RunUntilComplete(shown, std::chrono::seconds(5));
    EXPECT_EQ(page->Find(".image-viewer__image").GetAttribute("src"), "https://x/a.png");
    EXPECT_TRUE(page->Errors().empty());
}

TEST_F(ChatMessageItemTest, EveryRoleRendersAnImageViewer) {
    // The placeholder is included, although it draws no text, because the viewer must not depend
    // on what the message shows.
    for (auto role : {MessageRole::RefinementAction, MessageRole::User, MessageRole::Assistant,
                      MessageRole::Placeholder}) {
        auto item = Show(std::make_shared<MessageDTO>(role, "Hi"));
        auto shown = item->InvokeAsync([item] { return item->ShowImageModal("https://x/c.png"); });
        page->Dispatcher().RunUntilComplete(shown, std::chrono::seconds(5));
        // The role's number in the message tells which round of the loop failed.
        EXPECT_NE(page->TryFind(".image-viewer"), nullptr) << static_cast<int>(role);
        page->Remove(*item);
    }
}

TEST_F(ChatMessageItemTest, BeforeTheViewerIsRenderedAnImageOpensNothing) {
    // Created directly and not rendered, so there is no viewer to hand the image to.
    ChatMessageItem item;
    item.Message = std::make_shared<MessageDTO>(MessageRole::User, "look");
    auto shown = item.ShowImageModal("https://x/a.png");
    // The task still has to end; one that waited for a viewer would run into the five seconds.
    page->Dispatcher().RunUntilComplete(shown, std::chrono::seconds(5));
    EXPECT_EQ(page->TryFind(".image-viewer"), nullptr);
    EXPECT_TRUE(js->Calls().empty());
}

// The same on the page: an item asked to open an image as its first render begins (its viewer not
// yet drawn) opens nothing, and once drawn it opens the image.
class ItemOpeningAnImageAtItsFirstRender : public ChatMessageItem {
public:
    bool Asked = false;
    bool EndedQuietly = false;

protected:
    // Asks for the image before the base class builds its tree, which is the moment when the
    // viewer does not exist yet. The flag limits this to the first render, so later renders are
    // those of a plain item.
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override {
        if (!Asked) {
            Asked = true;
            const auto early = ShowImageModal("https://x/early.png");
            // Checked at once, without running the page: a task that was still waiting or had
            // failed would both give false.
            EndedQuietly = early.IsCompleted() && !early.IsFaulted();
        }
        ChatMessageItem::BuildRenderTree(b);
    }
};

TEST_F(ChatMessageItemTest, OnThePageAnImageAskedForBeforeTheViewerIsDrawnOpensNothing) {
    auto item =
        page->Render<ItemOpeningAnImageAtItsFirstRender>([](ItemOpeningAnImageAtItsFirstRender& i) {
            i.Message = std::make_shared<MessageDTO>(MessageRole::User, "look",
                                                     std::vector<std::string>{"https://x/a.png"});
        });
    // Makes sure the early request was really made, as the checks after it would mean nothing
    // otherwise.
    ASSERT_TRUE(item->Asked);
    EXPECT_TRUE(item->EndedQuietly);
    page->RunUntilIdle();
    // The early request must not be kept and carried out later, once the viewer is drawn.
    EXPECT_EQ(page->TryFind(".image-viewer__image"), nullptr);
    EXPECT_TRUE(page->Errors().empty());

    // The usual way still works afterwards: the early request left nothing behind that would block
    // the viewer.
    page->Click(page->Find(".user-bubble__image img"));
    EXPECT_EQ(page->Find(".image-viewer__image").GetAttribute("src"), "https://x/a.png");
    page->AdvanceTime(std::chrono::milliseconds(100));  // the viewer's show ends
}

TEST(ChatMessageItemStaticTest, BuildsPhasesAndStripsFigureTags) {
    // No payload, an empty one, a broken one and a valid one: four phases come out, and a payload
    // that cannot be read costs only the payload, not the phase.
    const auto phases = ChatMessageItem::BuildProgressPhases(
        {{"a", std::nullopt}, {"b", ""}, {"c", "[1"}, {"d", R"({"count":2})"}});
    ASSERT_EQ(phases.size(), 4u);
    EXPECT_FALSE(phases[2].Payload);
    EXPECT_EQ(phases[3].Payload->at("count").as_int64(), 2);
    // An absent text stays absent and does not turn into an empty one.
    EXPECT_EQ(ChatMessageItem::StripFigureTags(std::nullopt), std::nullopt);
    // The closed tag goes without leaving a blank, so the letters around it meet.
    EXPECT_EQ(
        ChatMessageItem::StripFigureTags(std::string("a<figure-ref resource=\"1\" page=\"2\"/>b")),
        "ab");
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
