/*
 * Drives whole question-and-answer rounds by calling the chat's script callbacks as the page
 * would. Send starts a round, LatestStream gives the stream id and callback reference of the
 * newest one, and Update delivers items to it until a completion or failure callback ends it.
 * While a round runs, its answer sits in the in-progress message; at the end, or when another
 * question comes, it is filed in the conversation. Items carry the id of their stream, which is
 * how leftovers of an earlier round are told apart.
 */
#include <boost/json/serialize.hpp>

#include "components/interop/JSException.h"
#include "ui/chat/ChatFixture.h"

// Sending a question and the answer stream, with the page played by the recording fake script
// runtime and the session client against the dev server.
namespace Velmora::UI::Chat::Testing {
namespace {

using Velmora::Shared::Models::Chat::MessageRole;

// The text goes into the JSON unescaped, so it must not contain quotes or backslashes.
std::string Delta(const std::string& text) {
    return R"({"Type":4,"Text":")" + text + R"("})";
}
// The event is JSON carried as a string inside the item's Text. The serializer escapes its quotes,
// and the chat has to parse twice.
std::string EventItem(const std::string& event) {
    boost::json::object item{{"Type", 1}, {"Text", event}};
    return boost::json::serialize(item);
}
const std::string kSearching =
    EventItem(R"({"event":"progress","phase":"searching","payload":{"q":"bp"}})");
const std::string kWriting = EventItem(R"({"event":"progress","phase":"writing","payload":null})");

class ChatStreamTest : public ChatFixture {};

TEST_F(ChatStreamTest, StreamsAnAnswerIntoANewThreadAndFilesIt) {
    SignIn();
    auto chat = RenderChat();
    Send(chat, "What is the target?");

    const auto call = js->CallsTo(Names::ScriptFunctions::StartAnswerStream).at(0);
    EXPECT_EQ(call.Argument<std::string>(0), ChatServer::Get().BaseAddress() + "api/v1/chat/send");
    EXPECT_EQ(call.Argument<std::string>(1), R"({"text":"What is the target?"})");
    // The thread argument is null because no thread is open yet; the id arrives when the stream
    // completes.
    EXPECT_TRUE(call.Arguments.at(2).is_null());
    EXPECT_FALSE(call.Argument<std::string>(3).empty());
    EXPECT_EQ(call.Argument<std::string>(5).size(), 36u);
    // A send first ends whatever went before, even when nothing was running, and then starts its
    // own stream.
    EXPECT_EQ(events, (std::vector<std::string>{"ended", "started"}));
    EXPECT_TRUE(hub->IsChatStreaming);
    EXPECT_EQ(page->Find(".chat-input__text").GetAttribute("readonly"), "");

    const auto stream = LatestStream();
    Update(stream, R"({"Type":1,"MessageId":9001})");
    Update(stream, kSearching);
    Update(stream, kWriting);
    Update(stream, Delta("Start "));
    Update(stream, Delta("low."));
    const auto& streaming = page->Find("velmora-markdown[streaming=true]");
    // The streamed text may be split between the two attributes at any point, so only their joined
    // value is checked.
    EXPECT_EQ(
        streaming.GetAttribute("text").value_or("") + streaming.GetAttribute("tail").value_or(""),
        "Start low.");
    EXPECT_EQ(page->FindAll(".progress-strip__chip").size(), 2u);
    // This item is a message of its own. It is filed at once, ahead of the answer still being
    // written, and so becomes the second of three messages.
    Update(stream, R"({"Role":5,"Type":2,"Text":"Refine"})");
    // The final text replaces the pieces streamed so far: "Start low." becomes "Start low, go
    // slow.".
    Update(stream, EventItem(R"({"event":"final_text","text":"Start low, go slow."})"));
    // The completion takes the thread id, the message id and, last, the stream id.
    Run(js->InvokeCallbackAsync(stream.second, "OnStreamComplete", 42, 9001, stream.first));

    const auto& conversation = chat->Conversation();
    ASSERT_EQ(conversation.size(), 3u);
    EXPECT_EQ(conversation[1]->Text, "Refine");
    const auto& answer = *conversation[2];
    EXPECT_EQ(answer.Role, MessageRole::Assistant);
    EXPECT_EQ(answer.Text, "Start low, go slow.");
    EXPECT_EQ(answer.MessageId, 9001);
    ASSERT_TRUE(answer.ProgressPhases);
    ASSERT_EQ(answer.ProgressPhases->size(), 2u);
    EXPECT_EQ((*answer.ProgressPhases)[0].PayloadJson, R"({"q":"bp"})");
    // A JSON null payload is stored as no payload, not as the text "null".
    EXPECT_EQ((*answer.ProgressPhases)[1].PayloadJson, std::nullopt);
    EXPECT_EQ(hub->ThreadId, 42);
    EXPECT_FALSE(hub->IsChatStreaming);
    EXPECT_EQ(events, (std::vector<std::string>{"ended", "started", "ended"}));
    EXPECT_EQ(page->TryFind(".chat-input__text[readonly]"), nullptr);
    EXPECT_EQ(page->TryFind(".loading-spinner"), nullptr);
    // The saved UI document never carries the thread.
    EXPECT_NE(appStorage->Items().at("Velmora.UiState").find(R"("ThreadId":null)"),
              std::string::npos);
}

TEST_F(ChatStreamTest, TheLiveRegionSaysWhenAnAnswerStartsAndWhenItEndsNeverItsText) {
    SignIn();
    auto chat = RenderChat();
    // Looks the element up again on each call, so it does not hold on to a node from before a
    // render.
    const auto announced = [&] { return page->Find("#velmora-answer-status").TextContent(); };
    EXPECT_EQ(page->Find("#velmora-answer-status").GetAttribute("aria-live"), "polite");
    EXPECT_EQ(announced(), "");

    Send(chat, "What is the target?");
    const auto stream = LatestStream();
    EXPECT_EQ(announced(), "Writing the answer…");
    Update(stream, kWriting);
    Update(stream, Delta("Start low."));
    // Neither a progress event nor answer text changes the announcement.
    EXPECT_EQ(announced(), "Writing the answer…");
    Run(js->InvokeCallbackAsync(stream.second, "OnStreamComplete", 42, 9001, stream.first));
    EXPECT_EQ(announced(), "The answer is complete.");

    // An answer that breaks off leaves the telling to its notice.
    Send(chat, "And in children?");
    EXPECT_EQ(announced(), "Writing the answer…");
    const auto second = LatestStream();
    // Unlike the completion, the failure callback takes the stream id first and the reason after
    // it.
    Run(js->InvokeCallbackAsync(second.second, "OnStreamFailed", second.first, "network"));
    EXPECT_EQ(announced(), "");
}

TEST_F(ChatStreamTest, ASecondQuestionFilesThePartialAnswerAndIgnoresTheOldStream) {
    SignIn();
    auto chat = RenderChat();
    Send(chat, "A");
    const auto first = LatestStream();
    Update(first, kSearching);
    Update(first, Delta("partial"));
    // Forgets the events of the first send, so the list below shows what the second one causes.
    events.clear();
    Send(chat, "B");
    const auto second = LatestStream();
    ASSERT_NE(first.first, second.first);

    // The three are question A, its partial answer and question B.
    ASSERT_EQ(chat->Conversation().size(), 3u);
    EXPECT_EQ(chat->Conversation()[1]->Text, "partial");
    // The searching phase had arrived, but an answer cut off by the next question is filed without
    // its phases.
    EXPECT_FALSE(chat->Conversation()[1]->ProgressPhases);
    EXPECT_EQ(events, (std::vector<std::string>{"ended", "started"}));

    // Late items and the end of A change nothing.
    Update(first, Delta(" late"));
    // Thread 99 belongs to the abandoned stream and must not reach the hub, which ends up with 8
    // from the second stream.
    Run(js->InvokeCallbackAsync(first.second, "OnStreamComplete", 99, nullptr, first.first));
    Run(js->InvokeCallbackAsync(first.second, "OnStreamFailed", first.first, "network"));
    EXPECT_EQ(chat->Conversation()[1]->Text, "partial");
    // The answer in progress is now that of B, still empty because the late text was addressed to
    // the old stream.
    EXPECT_EQ(chat->InProgressMessage()->Text, "");
    EXPECT_FALSE(chat->StreamNotice());

    Update(second, Delta("B answer"));
    Run(js->InvokeCallbackAsync(second.second, "OnStreamComplete", 8, nullptr, second.first));
    ASSERT_EQ(chat->Conversation().size(), 4u);
    EXPECT_EQ(chat->Conversation()[3]->Text, "B answer");
    EXPECT_EQ(hub->ThreadId, 8);
}

TEST_F(ChatStreamTest, AFailedStreamFilesThePartialAnswerWithANoticeAndUnlocksTheInput) {
    SignIn();
    auto chat = RenderChat();
    Send(chat, "Q");
    const auto stream = LatestStream();
    Update(stream, Delta("half an ans"));
    Run(js->InvokeCallbackAsync(stream.second, "OnStreamFailed", stream.first, "incomplete"));

    ASSERT_EQ(chat->Conversation().size(), 2u);
    EXPECT_EQ(chat->Conversation()[1]->Text, "half an ans");
    EXPECT_EQ(chat->InProgressMessage(), nullptr);
    EXPECT_FALSE(hub->IsChatStreaming);
    EXPECT_EQ(page->TryFind(".chat-input__text[readonly]"), nullptr);
    EXPECT_EQ(page->Find(".chat__notice").TextContent(),
              "The answer was interrupted. Please ask again.");
    // The thread id comes with a completion, so a first answer that breaks off leaves no thread
    // open.
    EXPECT_EQ(hub->ThreadId, std::nullopt);
    // The next question clears the notice.
    Send(chat, "again");
    EXPECT_EQ(page->TryFind(".chat__notice"), nullptr);
}

TEST_F(ChatStreamTest, AnAnswerTooLongIsKeptWithItsNotice) {
    SignIn();
    auto chat = RenderChat();
    Send(chat, "Q");
    const auto stream = LatestStream();
    Update(stream, Delta("the first four MiB"));
    // The reason picks the notice, not the length of the text, so a short piece is enough here.
    Run(js->InvokeCallbackAsync(stream.second, "OnStreamFailed", stream.first,
                                std::string(Names::AnswerStream::TooLongReason)));
    ASSERT_EQ(chat->Conversation().size(), 2u);
    EXPECT_EQ(chat->Conversation()[1]->Text, "the first four MiB");
    EXPECT_FALSE(hub->IsChatStreaming);
    EXPECT_EQ(page->Find(".chat__notice").TextContent(),
              "The answer was too long and has been cut short.");
}

// However many progress events arrive, an answer keeps the latest ones up to its cap.
TEST_F(ChatStreamTest, ProgressPhasesAreCappedKeepingTheLatest) {
    SignIn();
    auto chat = RenderChat();
    Send(chat, "Q");
    const auto stream = LatestStream();
    // The names run from step0 to step(MaxPhases + 49). Dropping the 50 oldest leaves exactly
    // MaxPhases, beginning with step50.
    const int events = static_cast<int>(Chat::MaxPhases) + 50;
    for (int i = 0; i < events; ++i)
        Update(stream,
               EventItem(R"({"event":"progress","phase":"step)" + std::to_string(i) + R"("})"));
    // The strip shows the last four phases, while the message goes on holding up to the cap.
    EXPECT_EQ(page->FindAll(".progress-strip__label").size(), 4u);
    EXPECT_EQ(page->FindAll(".progress-strip__label").back()->TextContent(),
              "step" + std::to_string(events - 1));
    Update(stream, Delta("done"));
    Run(js->InvokeCallbackAsync(stream.second, "OnStreamComplete", 5, nullptr, stream.first));
    const auto& phases = chat->Conversation().back()->ProgressPhases;
    ASSERT_TRUE(phases);
    ASSERT_EQ(phases->size(), Chat::MaxPhases);
    EXPECT_EQ(phases->front().Phase, "step50");
    EXPECT_EQ(phases->back().Phase, "step" + std::to_string(events - 1));
}

// "New chat" while an answer streams abandons it: the page is asked to abort its request, so the
// send that started it ends and the input takes the next question at once.
TEST_F(ChatStreamTest, ANewChatAbortsTheAbandonedAnswersRequestAndUnlocksTheInput) {
    SignIn();
    auto chat = RenderChat();
    // The page's stream runs until it is aborted.
    js->Setup(std::string(Names::ScriptFunctions::StartAnswerStream)).Holds();
    js->Setup(std::string(Names::ScriptFunctions::AbortAnswerStream))
        .Responds([this](const Components::Testing::FakeJSRuntime::Call&) -> boost::json::value {
            // The held stream call is completed through a posted task, not inside the abort call,
            // so the abort returns to the chat before the send that waited on the stream resumes.
            page->Dispatcher().Post(
                [this] { js->Complete(Names::ScriptFunctions::StartAnswerStream); });
            return nullptr;
        });
    page->Change(page->Find(".chat-input__text"), std::string("First question"));
    page->Submit(page->Find("form.chat-input"));
    page->RunUntilIdle();
    const auto stream = LatestStream();
    Update(stream, Delta("half"));
    // Confirms that the first send is still running; otherwise the unlocking at the end would
    // prove nothing.
    EXPECT_TRUE(page->Find(".chat-input__send").HasAttribute("disabled"));

    page->Click(page->Find(".chat-header__new"));
    page->RunUntilIdle();
    const auto aborts = js->CallsTo(Names::ScriptFunctions::AbortAnswerStream);
    ASSERT_EQ(aborts.size(), 1u);
    // The abort names the stream by its id.
    EXPECT_EQ(aborts[0].Argument<std::string>(0), stream.first);
    EXPECT_TRUE(chat->Conversation().empty());
    page->Change(page->Find(".chat-input__text"), std::string("Next question"));
    page->RunUntilIdle();
    EXPECT_FALSE(page->Find(".chat-input__send").HasAttribute("disabled"));
    EXPECT_FALSE(page->Find(".chat-input__text").HasAttribute("readonly"));
}

// The finished answer is filed once and the input unlocked also when saving the UI state fails
// (a full disk); the next question then files nothing more.
TEST_F(ChatStreamTest, AFailedSaveAtTheEndStillEndsTheStreamAndFilesTheAnswerOnce) {
    SignIn();
    auto chat = RenderChat();
    Send(chat, "Q");
    const auto stream = LatestStream();
    Update(stream, Delta("The answer."));
    appStorage->SetFailure(std::make_exception_ptr(std::runtime_error("No space left on device")));
    // The callback is started here and run to its end below with a limit of five seconds, so the
    // test can check that the failed save does not come out of it as an exception.
    auto complete =
        js->InvokeCallbackAsync(stream.second, "OnStreamComplete", 42, 9001, stream.first);
    EXPECT_NO_THROW(page->Dispatcher().RunUntilComplete(complete, std::chrono::seconds(5)));
    page->RunUntilIdle();
    ASSERT_EQ(chat->Conversation().size(), 2u);
    EXPECT_EQ(chat->InProgressMessage(), nullptr);
    EXPECT_FALSE(hub->IsChatStreaming);
    EXPECT_EQ(page->TryFind(".chat-input__text[readonly]"), nullptr);

    // Saving works again from here, so the second send shows only what the failed ending left
    // behind.
    appStorage->SetFailure(nullptr);
    Send(chat, "Next");
    // The three are the first question, its answer and the new question. An answer filed a second
    // time would make four.
    ASSERT_EQ(chat->Conversation().size(), 3u);
    EXPECT_EQ(chat->Conversation()[1]->Text, "The answer.");
    EXPECT_EQ(chat->Conversation()[2]->Text, "Next");
}

// A refused item would stop the page's delivery and leave the chat streaming for good, so an
// unreadable one is skipped and the stream goes on.
TEST_F(ChatStreamTest, ItemsWithoutAnAnswerInProgressAreIgnoredAndUnreadableOnesSkipped) {
    SignIn();
    auto chat = RenderChat();
    Send(chat, "Q");
    const auto stream = LatestStream();
    EXPECT_NO_THROW(Update(stream, "not json"));
    // Valid JSON can be unreadable too: here Text is a number, and in the next item the root is an
    // array.
    EXPECT_NO_THROW(Update(stream, R"({"type":4,"Text":1})"));
    EXPECT_NO_THROW(Update(stream, "[1]"));
    EXPECT_TRUE(hub->IsChatStreaming);
    Update(stream, "null");
    // These items can be parsed but carry nothing to use: a zero message id, text that is no
    // event, an empty final text and a progress event without a phase. None of them may alter the
    // answer in progress.
    Update(stream, R"({"Type":1,"MessageId":0})");
    Update(stream, EventItem("not an event"));
    Update(stream, EventItem(R"({"event":"final_text","text":""})"));
    Update(stream, EventItem(R"({"event":"progress"})"));
    EXPECT_EQ(chat->InProgressMessage()->Text, "");
    EXPECT_EQ(chat->InProgressMessage()->MessageId, std::nullopt);
    // An item with text but no type is taken as a whole message and filed directly.
    Update(stream, R"({"Text":"a complete message"})");
    EXPECT_EQ(chat->Conversation().back()->Text, "a complete message");

    // The reset drops the answer in progress, so the late text finds nothing to join. The lambda
    // holds its own pointer to the chat while it runs.
    Run(chat->InvokeAsync([chat] { return chat->ResetConversationAsync(); }));
    Update(stream, Delta("late"));
    EXPECT_TRUE(chat->Conversation().empty());
    EXPECT_EQ(chat->InProgressMessage(), nullptr);
}

TEST_F(ChatStreamTest, WithoutATokenTheQuestionIsKeptAndTheStreamStateEnds) {
    auto chat = RenderChat();
    // The test does not sign in, and it opens a thread so that its id has to be stored along with
    // the question.
    hub->ThreadId = 17;
    Send(chat, "Kept question");

    const auto writes = js->CallsTo(Names::ScriptFunctions::WriteStorage);
    // Question and thread go to storage as two entries, before the single navigation away, so that
    // both are there afterwards.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].Argument<std::string>(0), Names::StorageKeys::PendingChatMessage);
    EXPECT_EQ(writes[0].Argument<std::string>(1), "Kept question");
    EXPECT_EQ(writes[1].Argument<std::string>(0), Names::StorageKeys::PendingChatThread);
    EXPECT_EQ(writes[1].Argument<int>(1), 17);
    EXPECT_EQ(navigation->Count, 1);
    EXPECT_TRUE(js->CallsTo(Names::ScriptFunctions::StartAnswerStream).empty());
    EXPECT_FALSE(hub->IsChatStreaming);
    // The start is announced before the missing token is found, so a closing event has to follow,
    // or listeners would take the stream as still running.
    EXPECT_EQ(events, (std::vector<std::string>{"ended", "started", "ended"}));
    EXPECT_EQ(chat->InProgressMessage(), nullptr);
    EXPECT_EQ(page->TryFind(".chat-input__text[readonly]"), nullptr);
    // The question stays visible in the conversation, with no empty answer after it.
    ASSERT_EQ(chat->Conversation().size(), 1u);
}

TEST_F(ChatStreamTest, DisposingTheChatReleasesItsCallbackReference) {
    SignIn();
    auto chat = RenderChat();
    Send(chat, "Q");
    // Taken before the removal, since the test still needs the callback reference afterwards.
    const auto stream = LatestStream();
    page->Remove(*chat);
    EXPECT_TRUE(js->IsCallbackReleased(stream.second));
    // The released reference no longer leads to the chat, so a page that goes on delivering gets
    // an error instead of reaching a disposed component.
    EXPECT_THROW(Update(stream, Delta("x")), Components::JSException);
}

}  // namespace
}  // namespace Velmora::UI::Chat::Testing
