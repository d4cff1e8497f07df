/*
 * Checks how the chat's surrounding parts draw a conversation that they share by pointer. The
 * transcript is tested first by itself, then on a page where an answer moves from the in-progress
 * slot into the message list. The bubble and the chat tests go through the shared hub, which has
 * to be filled before rendering, and through changes of culture that reload the hub's trending
 * topics. Those tests switch the culture back to English at their end.
 */
#include "ui/chat/ChatBubble.h"
#include "ui/chat/ChatFixture.h"
#include "ui/chat/ChatMessageList.h"

// The bubble around a chat, the transcript's empty content, busy mark and keys, and the header.
namespace Velmora::UI::Chat::Testing {
namespace {

using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;

class ChatLayoutTest : public ChatFixture {};

// Returns a shared pointer because the tests hand the same message object first to the in-progress
// slot and then to the list.
MessagePtr Message(MessageRole role, std::string text) {
    return std::make_shared<MessageDTO>(role, std::move(text));
}

TEST_F(ChatLayoutTest, TheTranscriptCountsOnlyQuestionsAndAnswersWithText) {
    struct Case {
        std::vector<MessagePtr> Messages;
        bool Empty;
    };
    // Role and text both decide. An action or a placeholder does not count even with text, an
    // assistant message without text does not count either, and one question or answer with text
    // is enough to make the transcript non-empty.
    const Case cases[] = {
        {{}, true},
        {{Message(MessageRole::RefinementAction, "Refine")}, true},
        {{Message(MessageRole::Assistant, "")}, true},
        {{Message(MessageRole::Placeholder, "x")}, true},
        {{Message(MessageRole::User, "Q")}, false},
        {{Message(MessageRole::RefinementAction, "R"), Message(MessageRole::Assistant, "A")},
         false},
    };
    for (const auto& c : cases) {
        // No page is needed, since the answer follows from the Messages parameter alone.
        ChatMessageList list;
        list.Messages = std::make_shared<std::vector<MessagePtr>>(c.Messages);
        EXPECT_EQ(list.IsEmpty(), c.Empty) << c.Messages.size();
    }
}

TEST_F(ChatLayoutTest, AnAnswerInProgressHidesTheEmptyContentAndMarksTheListBusy) {
    page.emplace(Compose());
    // The list already holds one message, yet the transcript still counts as empty because a
    // refinement action is neither question nor answer.
    auto messages = std::make_shared<std::vector<MessagePtr>>(
        std::vector<MessagePtr>{Message(MessageRole::RefinementAction, "Refine")});
    auto answer = Message(MessageRole::Assistant, "streaming");
    auto list = page->Render<ChatMessageList>([&](ChatMessageList& l) {
        l.Messages = messages;
        l.NoMessagesContent = [](Velmora::Components::RenderTreeBuilder& b) {
            b.Element("p", {{"class", "nothing-yet"}}, "Ask");
        };
    });
    EXPECT_NE(page->TryFind(".nothing-yet"), nullptr);
    // The attribute has to be absent, not set to some value, while no answer is in progress; the
    // check after the next render asks only that it is present.
    EXPECT_EQ(page->Find(".chat-messages__list").GetAttribute("aria-busy"), std::nullopt);

    page->SetParameters(list, [&](ChatMessageList& l) { l.InProgressMessage = answer; });
    EXPECT_EQ(page->TryFind(".nothing-yet"), nullptr);
    EXPECT_NE(page->Find(".chat-messages__list").GetAttribute("aria-busy"), std::nullopt);
    EXPECT_NE(page->TryFind(".loading-spinner"), nullptr);
    EXPECT_NE(page->TryFind(".answer__avatar--streaming"), nullptr);
    EXPECT_EQ(page->Find("velmora-markdown").GetAttribute("text"), "streaming");

    // Filed in the same render: the answer moves into the keyed list.
    messages->push_back(answer);
    page->SetParameters(list, [&](ChatMessageList& l) { l.InProgressMessage = nullptr; });
    EXPECT_EQ(page->TryFind(".answer__avatar--streaming"), nullptr);
    EXPECT_EQ(page->TryFind(".loading-spinner"), nullptr);
    // The two are the refinement action and the answer. A third would mean that the answer was
    // drawn both in the list and in the slot.
    EXPECT_EQ(page->FindAll(".chat-message").size(), 2u);
}

TEST_F(ChatLayoutTest, TheBubbleHoldsAChatOnTheSharedConversationAndFollowsTheCulture) {
    SignIn();
    page.emplace(Compose());
    hub = scope->Provider().GetRequiredService<UI::Shared::Services::DataTransferService>();
    hub->ShowFirstRenderChatComponentAnimations = false;
    // The conversation is placed in the hub before the first render, and the bubble is given no
    // messages of its own, so the text found below must come from the hub.
    hub->Messages = std::make_shared<std::vector<MessagePtr>>(
        std::vector<MessagePtr>{Message(MessageRole::User, "Earlier question")});
    auto bubble = page->Render<ChatBubble>();
    WaitUntil([&] { return hub->TrendingTopics != nullptr; });
    EXPECT_EQ(page->Find(".chat-bubble__button").GetAttribute("aria-label"), "Open the chat");
    // The chat is already inside the panel although the button has not been clicked yet.
    EXPECT_NE(page->Find("#" + std::string(Names::ElementIds::ChatBubblePanel) + " .chat")
                  .TextContent()
                  .find("Earlier question"),
              std::string::npos);
    EXPECT_EQ(page->Find(".chat-header__new").TextContent(), "New chat");

    page->Click(page->Find(".chat-bubble__button"));
    // Opening is left to a page script, so the test checks the call and its panel id, not a change
    // of the markup.
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::ToggleChatBubble).at(0).Argument<std::string>(0),
              Names::ElementIds::ChatBubblePanel);

    auto localization =
        scope->Provider().GetRequiredService<UI::Shared::Services::ILocalizationService>();
    Run(localization->SetCultureAsync("es"));
    // The culture change loads the topics anew, so the test waits for them again before it looks
    // at the translated labels.
    WaitUntil([&] { return hub->TrendingTopics != nullptr; });
    EXPECT_EQ(page->Find(".chat-bubble__button").GetAttribute("aria-label"), "Abrir el chat");
    EXPECT_EQ(page->Find(".chat-header__new").TextContent(), "Nueva conversación");
    // The conversation outlives the change of language; the labels around it change.
    EXPECT_NE(page->Find(".chat").TextContent().find("Earlier question"), std::string::npos);
    Run(localization->SetCultureAsync("en"));
    WaitUntil([&] { return hub->TrendingTopics != nullptr; });
}

// A change of language reloads the trending topics; a chat removed while they are on their way
// is left alone when they arrive.
TEST_F(ChatLayoutTest, AChatRemovedWhileItsTopicsReloadForTheLanguageIsLeftAlone) {
    SignIn();
    auto chat = RenderChat();
    const std::string route = "GET /api/v1/topics/trending";
    // The server's count is not reset here, so the test compares with the count before the change.
    const int before = ChatServer::Get().Requests(route);
    // The delay holds the answer back long enough for the chat to be removed between the request
    // and its arrival.
    ChatServer::Get().Force(route, 0, /*delayMs=*/300);
    auto localization =
        scope->Provider().GetRequiredService<UI::Shared::Services::ILocalizationService>();
    Run(localization->SetCultureAsync("es"));
    // The request must have reached the server before the removal; otherwise the reload would not
    // be under way.
    WaitUntil([&] { return ChatServer::Get().Requests(route) == before + 1; });
    page->Remove(*chat);
    // Drops the test's own pointer too, so that it does not keep the removed chat alive.
    chat.reset();
    // The topics still arrive in the hub, which outlives the chat.
    WaitUntil([&] { return hub->TrendingTopics != nullptr; });
    Run(localization->SetCultureAsync("en"));
}

}  // namespace
}  // namespace Velmora::UI::Chat::Testing
