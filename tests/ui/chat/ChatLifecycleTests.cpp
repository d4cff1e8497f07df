/*
 * Exercises what a chat does on its first render, depending on what the shared hub holds at that
 * moment. Each test signs in, composes the page and fills the hub, and only then renders, because
 * the choice between sending a queued question, loading a thread and showing the welcome is made
 * from that state. Loaded trending topics often serve as the sign that the ordinary start has run,
 * so that a check that something did not happen is not made too early.
 */
#include "ui/chat/ChatFixture.h"

// The first render of a chat: a queued question, the Thread parameter, the welcome reveal.
namespace Velmora::UI::Chat::Testing {
namespace {

using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;

class ChatLifecycleTest : public ChatFixture {
protected:
    // Stops short of rendering, so that a test can still change the hub. The welcome animation is
    // switched off here, and the test that needs it turns it on again.
    void SetUpPage() {
        page.emplace(Compose());
        hub = scope->Provider().GetRequiredService<UI::Shared::Services::DataTransferService>();
        hub->ShowFirstRenderChatComponentAnimations = false;
    }
};

TEST_F(ChatLifecycleTest, AQueuedQuestionIsSentInANewThreadAndNothingElseRuns) {
    SignIn();
    SetUpPage();
    hub->PendingChatQuestion = "  Asked on the event page ";
    // An open thread is set on purpose: the question must ignore it, which shows as a null thread
    // argument in the stream call.
    hub->ThreadId = 5;
    auto chat = page->Render<Chat>([](Chat& c) { c.ShowSurvey = false; });
    WaitUntil([&] { return !js->CallsTo(Names::ScriptFunctions::StartAnswerStream).empty(); });
    const auto start = js->CallsTo(Names::ScriptFunctions::StartAnswerStream).at(0);
    // The surrounding spaces are sent as they were queued; white space matters only in deciding
    // whether there is a question at all.
    EXPECT_EQ(start.Argument<std::string>(1), R"({"text":"  Asked on the event page "})");
    EXPECT_TRUE(start.Arguments.at(2).is_null());
    // The question is taken out of the hub when used, so another chat would not send it again.
    EXPECT_FALSE(hub->PendingChatQuestion);
    EXPECT_EQ(ChatServer::Get().Requests("GET /api/v1/chat/thread-messages"), 0);
    EXPECT_EQ(ChatServer::Get().Requests("GET /api/v1/topics/trending"), 0);
    EXPECT_TRUE(js->CallsTo(Names::ScriptFunctions::ScrollChatToEnd).empty());
}

// A question of Unicode white space only (no-break and ideographic spaces) is no question.
TEST_F(ChatLifecycleTest, AQueuedQuestionOfWhiteSpaceIsNotSent) {
    SignIn();
    SetUpPage();
    hub->PendingChatQuestion = "\u00a0\u3000";
    auto chat = page->Render<Chat>([](Chat& c) { c.ShowSurvey = false; });
    // The topics are requested when no question was sent, so their arrival shows that the chat
    // took the ordinary path.
    WaitUntil([&] { return hub->TrendingTopics != nullptr; });
    EXPECT_TRUE(js->CallsTo(Names::ScriptFunctions::StartAnswerStream).empty());
    EXPECT_TRUE(chat->Conversation().empty());
}

TEST_F(ChatLifecycleTest, TheThreadParameterLoadsUnlessItIsAlreadyOpen) {
    SignIn();
    SetUpPage();
    hub->ThreadId = 1;
    auto messages = std::make_shared<std::vector<MessagePtr>>(
        std::vector<MessagePtr>{std::make_shared<MessageDTO>(MessageRole::User, "kept")});
    auto chat = page->Render<Chat>([&](Chat& c) {
        c.Thread = 1;
        c.Messages = messages;
    });
    WaitUntil([&] { return hub->TrendingTopics != nullptr; });
    EXPECT_EQ(ChatServer::Get().Requests("GET /api/v1/chat/thread-messages"), 0);
    ASSERT_EQ(chat->Conversation().size(), 1u);
    // Compares pointers: the chat keeps the very message it was given and not an equal one from
    // the server.
    EXPECT_EQ(chat->Conversation()[0], (*messages)[0]);

    auto second = page->Render<Chat>([&](Chat& c) {
        c.Thread = 2;
        c.Messages = messages;
    });
    // Thread 2 differs from the hub's thread 1, so its messages are fetched. The single message
    // passed in could not bring the count to four.
    WaitUntil([&] { return second->Conversation().size() == 4; });
    EXPECT_EQ(hub->ThreadId, 2);
}

TEST_F(ChatLifecycleTest, TheWelcomeIsTypedOutOncePerScope) {
    SignIn();
    SetUpPage();
    hub->ShowFirstRenderChatComponentAnimations = true;
    auto chat = page->Render<Chat>();
    const std::string full = "Welcome, Alex";
    // 13 characters: a pause of 1500 / 13 = 115 ms after each.
    EXPECT_LT(page->Find(".chat-welcome__text").TextContent().size(), full.size());
    // Each poll moves the clock by one pause, so the text grows as the wait repeats. The topics
    // are part of the condition because the checks that follow expect the start to be over.
    WaitUntil([&] {
        page->AdvanceTime(115ms);
        return page->Find(".chat-welcome__text").TextContent() == full && hub->TrendingTopics;
    });
    EXPECT_FALSE(hub->ShowFirstRenderChatComponentAnimations);
    EXPECT_NE(page->Find(".chat-welcome__subtitle").GetAttribute("class")->find("animated"),
              std::string::npos);
    page->Remove(*chat);

    // A second chat in the same scope finds the flag already cleared. Its full text is there
    // without any step of the clock, and the subtitle has no animation class.
    page->Render<Chat>();
    WaitUntil([&] { return page->TryFind(".chat-trending__topic") != nullptr; });
    EXPECT_EQ(page->Find(".chat-welcome__text").TextContent(), full);
    EXPECT_EQ(page->Find(".chat-welcome__subtitle").GetAttribute("class"),
              "chat-welcome__subtitle");
}

}  // namespace
}  // namespace Velmora::UI::Chat::Testing
