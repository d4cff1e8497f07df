/*
 * Drives a rendered chat against the dev server and checks what the conversation, the hub and the
 * history list hold after each thread operation. Every test signs in and renders first, then runs
 * operations to their end through OnChat, Load or Run, so the expectations read a settled state.
 * Two tests leave tasks pending on purpose, to overlap a load with a question and one search with
 * another. Forced server answers supply the failures and delays, and request counts show what was
 * really sent.
 */
#include "runtime/http/HttpRequestException.h"
#include "runtime/tasks/TaskCanceledException.h"
#include "ui/chat/ChatFixture.h"

// Thread loading, a kept question, and the history operations against the dev server's sample
// threads (45 of them, thread 1 with two messages, thread 3 answering null).
namespace Velmora::UI::Chat::Testing {
namespace {

using Velmora::Shared::Models::Chat::MessageRole;
using Velmora::Shared::Models::Chat::ThreadHistoryDTO;

// These keys name a route by method and template, so the delete key keeps its placeholder and
// matches whichever thread id is deleted.
const std::string kMessagesRoute = "GET /api/v1/chat/thread-messages";
const std::string kHistoryRoute = "GET /api/v1/chat/threads";
const std::string kSearchRoute = "GET /api/v1/chat/threads/search";
const std::string kRenameRoute = "POST /api/v1/chat/threads/rename";
const std::string kDeleteRoute = "POST /api/v1/chat/threads/delete/{threadId:int}";

class ChatThreadTest : public ChatFixture {
protected:
    // Runs the operation through the chat's InvokeAsync and waits for it. The lambda copies both
    // the shared pointer and the operation, so neither can go away while the task is pending. An
    // exception from the operation comes out of Run, which the EXPECT_THROW checks rely on.
    template <class F>
    auto OnChat(const std::shared_ptr<Chat>& chat, F operation) {
        return Run(chat->InvokeAsync([chat, operation] { return operation(*chat); }));
    }
    void Load(const std::shared_ptr<Chat>& chat, int threadId) {
        OnChat(chat, [threadId](Chat& c) { return c.LoadThreadAsync(threadId); });
    }
};

TEST_F(ChatThreadTest, LoadsAThreadNullAsEmptyAndKeepsThePlaceholderOnFailure) {
    SignIn();
    auto chat = RenderChat();
    Load(chat, 1);
    ASSERT_EQ(chat->Conversation().size(), 2u);
    EXPECT_EQ(chat->Conversation()[0]->Role, MessageRole::User);
    EXPECT_EQ(hub->ThreadId, 1);
    // Compares addresses, not contents: the hub points at the chat's own list, so it sees later
    // changes without being handed a new one.
    EXPECT_EQ(hub->Messages.get(), &chat->Conversation());
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::ScrollChatToEnd).size(), 1u);
    EXPECT_EQ(page->FindAll(".chat-message").size(), 2u);

    Load(chat, 3);
    // A null answer counts as a successful load: the hub moves on to thread 3, which the check
    // after the failed load depends on.
    EXPECT_TRUE(chat->Conversation().empty());
    EXPECT_NE(page->TryFind(".chat-messages__empty"), nullptr);

    // The failure reaches the caller, and the hub still names thread 3 rather than 2, so a thread
    // that never arrived is not taken for the open one.
    ChatServer::Get().Force(kMessagesRoute, 500);
    EXPECT_THROW(Load(chat, 2), Runtime::HttpRequestException);
    EXPECT_EQ(hub->ThreadId, 3);
    ASSERT_NE(chat->InProgressMessage(), nullptr);
    EXPECT_EQ(chat->InProgressMessage()->Role, MessageRole::Placeholder);
}

// Leaving a conversation for another thread or a new chat gives its memory back; leaving an
// empty one has nothing to give.
TEST_F(ChatThreadTest, LeavingAConversationReleasesItsMemory) {
    SignIn();
    auto chat = RenderChat();
    Load(chat, 3);
    EXPECT_EQ(memoryRelease->Count, 0);
    Load(chat, 1);
    EXPECT_EQ(memoryRelease->Count, 0);
    // Loading the thread that is already open also counts as leaving it, because its two messages
    // are replaced.
    Load(chat, 1);
    EXPECT_EQ(memoryRelease->Count, 1);
    OnChat(chat, [](Chat& c) { return c.ResetConversationAsync(); });
    EXPECT_EQ(memoryRelease->Count, 2);
    // The chat is already empty here, so a second reset must not raise the count.
    OnChat(chat, [](Chat& c) { return c.ResetConversationAsync(); });
    EXPECT_EQ(memoryRelease->Count, 2);
}

TEST_F(ChatThreadTest, AQuestionSentDuringAThreadLoadKeepsItsAnswer) {
    SignIn();
    auto chat = RenderChat();
    // Holds the messages answer back for 300 ms so that the question below is sent while the load
    // is still waiting.
    ChatServer::Get().Force(kMessagesRoute, 0, 300);
    auto load = chat->InvokeAsync([chat] { return chat->LoadThreadAsync(1); });
    // Lets the load get as far as it can before the question; without this the two would not
    // overlap in the intended order.
    page->RunUntilIdle();
    events.clear();
    Send(chat, "B");
    Run(load);

    // The placeholder was dropped, not filed; the load left the new answer and thread alone.
    ASSERT_EQ(chat->Conversation().size(), 1u);
    // One message, not the two of thread 1, shows that the late answer was discarded.
    EXPECT_EQ(chat->Conversation()[0]->Text, "B");
    ASSERT_NE(chat->InProgressMessage(), nullptr);
    EXPECT_EQ(chat->InProgressMessage()->Role, MessageRole::Assistant);
    EXPECT_TRUE(hub->IsChatStreaming);
    EXPECT_EQ(hub->ThreadId, std::nullopt);
    // An update sent after the load has finished must still reach the message in progress, which
    // proves that the load did not detach the running stream.
    const auto stream = LatestStream();
    Run(js->InvokeCallbackAsync(stream.second, "OnStreamUpdate",
                                std::string(R"({"Type":4,"Text":"ok"})"), stream.first));
    EXPECT_EQ(chat->InProgressMessage()->Text, "ok");
}

TEST_F(ChatThreadTest, PutsBackAQuestionKeptWhileSignedOutAndLoadsItsThread) {
    SignIn();
    // Must be set up before the chat is rendered, since rendering starts the read. Any key other
    // than the pending message gets "2", which serves as the kept thread id in text form.
    js->Setup(std::string(Names::ScriptFunctions::ReadStorage))
        .Responds([](const Components::Testing::FakeJSRuntime::Call& call) -> boost::json::value {
            const auto key = call.Argument<std::string>(0);
            if (key == Names::StorageKeys::PendingChatMessage) return "kept question";
            return "2";
        });
    auto chat = RenderChat();
    // The chat starts this load itself, so there is no task to run; the four messages of thread 2
    // mark its end.
    WaitUntil([&] { return chat->Conversation().size() == 4; });
    EXPECT_EQ(page->Find(".chat-input__text").Value(), "kept question");
    EXPECT_EQ(hub->ThreadId, 2);
    const auto removed = js->CallsTo(Names::ScriptFunctions::RemoveStorage);
    // Both entries are removed once used, message first, so the next visit does not put them back
    // again.
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].Argument<std::string>(0), Names::StorageKeys::PendingChatMessage);
    EXPECT_EQ(removed[1].Argument<std::string>(0), Names::StorageKeys::PendingChatThread);
    // The question only returns to the input field; sending it is left to the user.
    EXPECT_TRUE(js->CallsTo(Names::ScriptFunctions::StartAnswerStream).empty());
}

TEST_F(ChatThreadTest, PagesTheHistoryAndMovesTheOffsetOnlyAfterAPageArrived) {
    SignIn();
    auto chat = RenderChat();
    OnChat(chat, [](Chat& c) { return c.LoadHistoryAsync(); });
    // With 45 threads in pages of 20 the list grows to 20, 40 and 45 while the offset goes 0, 20,
    // 40. The offset is the start of the last page loaded, not the number of rows.
    EXPECT_EQ(chat->ThreadHistory().size(), 20u);
    OnChat(chat, [](Chat& c) { return c.LoadMoreHistoryAsync(); });
    OnChat(chat, [](Chat& c) { return c.LoadMoreHistoryAsync(); });
    EXPECT_EQ(chat->ThreadHistory().size(), 45u);
    EXPECT_EQ(chat->HistoryOffset(), 40);

    // An offset moved before the answer would now be 60, and the next attempt would skip a page.
    ChatServer::Get().Force(kHistoryRoute, 500);
    EXPECT_THROW(OnChat(chat, [](Chat& c) { return c.LoadMoreHistoryAsync(); }),
                 Runtime::HttpRequestException);
    EXPECT_EQ(chat->HistoryOffset(), 40);

    // A rename reloads everything paged so far in one request; a blank title sends nothing.
    const int before = ChatServer::Get().Requests(kHistoryRoute);
    OnChat(chat, [](Chat& c) { return c.RenameThreadAsync({1, " Renamed "}); });
    EXPECT_EQ(ChatServer::Get().Requests(kHistoryRoute), before + 1);
    EXPECT_EQ(chat->ThreadHistory().size(), 45u);
    // The title keeps its outer spaces, although a title made of spaces alone counts as blank.
    EXPECT_EQ(chat->ThreadHistory()[0].Title, " Renamed ");
    OnChat(chat, [](Chat& c) { return c.RenameThreadAsync({1, "   "}); });
    EXPECT_EQ(ChatServer::Get().Requests(kRenameRoute), 1);

    // Opening again starts from the first page.
    OnChat(chat, [](Chat& c) { return c.LoadHistoryAsync(); });
    EXPECT_EQ(chat->ThreadHistory().size(), 20u);
    EXPECT_EQ(chat->HistoryOffset(), 0);
}

TEST_F(ChatThreadTest, DeletingTheOpenThreadResetsTheChatUnlessTheServerRefuses) {
    SignIn();
    auto chat = RenderChat();
    Load(chat, 2);
    ThreadHistoryDTO open;
    open.ThreadId = 2;
    ChatServer::Get().Force(kDeleteRoute, 500);
    // Unlike a failed load, a refused delete does not throw; the open thread and its four messages
    // simply stay.
    OnChat(chat, [open](Chat& c) { return c.DeleteThreadAsync(open); });
    EXPECT_EQ(hub->ThreadId, 2);
    EXPECT_EQ(chat->Conversation().size(), 4u);

    ThreadHistoryDTO other;
    other.ThreadId = 5;
    OnChat(chat, [other](Chat& c) { return c.DeleteThreadAsync(other); });
    EXPECT_EQ(chat->Conversation().size(), 4u);

    // The forced refusal has been used up, so the same delete now succeeds and clears both the
    // hub's thread id and the conversation.
    OnChat(chat, [open](Chat& c) { return c.DeleteThreadAsync(open); });
    EXPECT_EQ(hub->ThreadId, std::nullopt);
    EXPECT_TRUE(chat->Conversation().empty());
    // The test never opens the history, so these 20 rows show that deleting loads the first page
    // itself.
    EXPECT_EQ(chat->ThreadHistory().size(), 20u);
}

TEST_F(ChatThreadTest, SearchesWithOneEscapedValueAndRefusesAStaleAnswer) {
    SignIn();
    auto chat = RenderChat();
    // An unescaped ampersand would end the value early, and the match on thread 3 would be lost.
    const auto found = Run(chat->SearchThreadsAsync(" Birnen & Ärzte: über", 0));
    ASSERT_EQ(found.Items.size(), 1u);
    EXPECT_EQ(found.Items[0].ThreadId, 3);
    // Unescaped, these characters could be read as parts of the address; here they are plain text
    // that matches nothing.
    EXPECT_TRUE(Run(chat->SearchThreadsAsync("a/b?c#d", 0)).Items.empty());

    ChatServer::Get().Force(kSearchRoute, 0, 300);
    // Both searches are started before either is awaited. Starting the newer one makes the older
    // one stale, and it ends in a cancellation instead of handing over results for the wrong text.
    auto older = chat->SearchThreadsAsync("Earlier", 0);
    auto newer = chat->SearchThreadsAsync("Dosing", 0);
    EXPECT_EQ(Run(newer).Items.size(), 1u);
    EXPECT_THROW(Run(older), Runtime::TaskCanceledException);
}

}  // namespace
}  // namespace Velmora::UI::Chat::Testing
