/*
 * Runs one chat conversation in the page: it sends the member's messages, takes in the streamed
 * answer and draws the result. AddUserMessageAsync opens an answer under a fresh stream id and has
 * the page script do the streaming; the script calls back into OnStreamUpdate, then
 * OnStreamComplete or OnStreamFailed, and a callback with another id is dropped. The answer grows
 * in inProgressMessage_, FileAnswerInProgress moves it into conversation_, and EndStream must
 * follow, since it clears what filing reads. Thread loads and new conversations cancel a running
 * answer first. DataTransfer carries the thread id, messages and topics shared with other
 * components.
 */
#include "ui/chat/Chat.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <charconv>
#include <iostream>

#include "components/interop/JSDisconnectedException.h"
#include "components/interop/JSException.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/json/JsonException.h"
#include "runtime/tasks/TaskCanceledException.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/text/TextTrim.h"
#include "runtime/text/UriEscape.h"
#include "shared/models/chat/RenameThreadDTO.h"
#include "ui/answers/ChatMessageItem.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/ChatMessageList.h"
#include "ui/chat/ChatStreamFormat.h"
#include "ui/chat/EngagementBridge.h"
#include "ui/chat/GuidanceWorkflowBridge.h"
#include "ui/shell/payloads/ChatSendBody.h"
#include "web/Names.h"

namespace Velmora::UI::Chat {

namespace {

using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageProgressPhase;
using Velmora::Shared::Models::Chat::MessageRole;
using Velmora::Shared::Models::Chat::MessageType;
namespace Functions = Names::ScriptFunctions;
using UI::Shared::Components::Chat::ChatMessageItem;

// Both are resource keys, not display text: answerAnnouncement_ holds one of them and
// BuildRenderTree translates it on each render, so the announcement follows the current language.
// EndStream also compares against the first to tell whether an answer was still running.
constexpr std::string_view kAnswerStartedKey = "Chat.AnswerStarted";
constexpr std::string_view kAnswerFinishedKey = "Chat.AnswerFinished";

// Between the thread-messages path and the thread id.
constexpr std::string_view kThreadQuery = "?threadId=";
constexpr std::string_view kFirstHistoryPage = "?offset=0&count=20";
constexpr std::string_view kConsolePrefix = "Chat start-up failed: ";
constexpr std::string_view kAnimationSuffix = " chat-reveal--animated";
constexpr std::string_view kHiddenSuffix = " chat-reveal--hidden";

// Returns a pointer into `root`, or null when the member is absent or is not a string. The pointer
// is valid only while `root` lives unchanged, so callers copy the text out before the object goes.
const boost::json::string* StringMember(const boost::json::object& root, std::string_view name) {
    const auto* member = root.if_contains(name);
    return member != nullptr && member->is_string() ? &member->as_string() : nullptr;
}

// The event object of a type-1 item's text, when it is one of `kind`.
std::optional<boost::json::object> EventOfKind(const std::string& text, std::string_view kind) {
    // The error_code overload reports malformed JSON without throwing, so ordinary text in an
    // event item simply gives nullopt. The kind is compared before the object is moved out,
    // because eventKind points into it.
    boost::system::error_code error;
    auto parsed = boost::json::parse(text, error);
    if (error || !parsed.is_object()) return std::nullopt;
    const auto* eventKind = StringMember(parsed.as_object(), ChatStreamFormat::EventKindMember);
    if (eventKind == nullptr || *eventKind != kind) return std::nullopt;
    return std::move(parsed.as_object());
}

// Accepts the text only when the whole of it is a number that fits an int. "42" gives 42; "42x"
// leaves `stop` short of the end, " 42" fails at the blank because from_chars skips none, and a
// number too large sets an error, so those three give nullopt.
std::optional<int> ParseThreadId(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    int value = 0;
    const auto* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The text's characters (UTF-8 sequences), in order.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (const char byte : text) {
        // UTF-8 continuation bytes have the top bits 10, so masking with 0xC0 gives 0x80 for them
        // and another value for a byte that starts a character. For "é" (C3 A9), C3 opens an entry
        // and A9 joins it. The empty() test opens an entry even if the text begins with a
        // continuation byte, since back() needs one.
        if (characters.empty() || (static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            characters.emplace_back();
        characters.back() += byte;
    }
    return characters;
}

bool IsBlank(const std::string& text) {
    return Runtime::TextTrim::IsNullOrWhiteSpace(text);
}

}  // namespace

// Registers the methods the page script may call, under the names it calls them by. The handlers
// take their arguments in the order declared here, with the stream id among them so that each call
// can be matched to its answer.
void Chat::DescribeInvokables(Velmora::Components::InvokableMethods<Chat>& methods) {
    methods.Add(std::string(Names::CallbackMethods::OnStreamUpdate), &Chat::OnStreamUpdate)
        .Add(std::string(Names::CallbackMethods::OnStreamComplete), &Chat::OnStreamComplete)
        .Add(std::string(Names::CallbackMethods::OnStreamFailed), &Chat::OnStreamFailed);
}

std::shared_ptr<Runtime::HttpClient> Chat::AuthClient() const {
    return HttpClientFactory->CreateClient(AuthClientName);
}

Runtime::Task<> Chat::RenderAsync() {
    co_await InvokeAsync([this] { StateHasChanged(); });
}

// Compares with the id given to the page when the stream was started. Once a second send has
// replaced currentStreamId_, an update still arriving for the first answer no longer matches and
// cannot write into the second.
bool Chat::IsCurrentStream(const std::string& streamId) const {
    return streamId == currentStreamId_.ToString();
}

// --- Sending and the answer stream ---

Runtime::Task<> Chat::AddUserMessageAsync(MessagePtr message) {
    if (!message) co_return;
    // Ends a running answer before the new message is added. Its partial text is filed at this
    // point, so the conversation keeps the order of question, partial answer, new question.
    CancelCurrentResponse();
    streamNotice_.reset();
    if (!co_await Auth->IsAuthenticatedAsync()) {
        co_await JS->InvokeVoidAsync(Functions::WriteStorage,
                                     Names::StorageKeys::PendingChatMessage, message->Text);
        co_await JS->InvokeVoidAsync(Functions::WriteStorage, Names::StorageKeys::PendingChatThread,
                                     DataTransfer->ThreadId);
    }
    conversation_->push_back(message);
    if (chatSuggestions_) chatSuggestions_->Clear();
    if (chatInput_) chatInput_->SetSending(true);
    answerAnnouncement_ = kAnswerStartedKey;
    DataTransfer->RaiseChatStreamStarted();
    // The empty assistant message marks the chat as having an answer under way: the stream
    // callbacks refuse to work without it, and CancelCurrentResponse files it because of its role.
    // It has to be in place before the page is told to start streaming.
    inProgressMessage_ = std::make_shared<MessageDTO>(MessageRole::Assistant, "");
    inProgressPhases_ = std::make_shared<std::vector<ProgressPhase>>();
    currentStreamId_ = Runtime::Guid::NewGuid();
    // A local copy, because currentStreamId_ may belong to a later send by the time the awaits
    // below return. The missing-token branch compares the two so that it ends only its own stream
    // and not a newer one.
    const std::string streamId = currentStreamId_.ToString();
    co_await RenderAsync();

    const std::string body = UI::Shared::Payloads::ChatSendBody::ForMessage(*message).ToJson();
    const auto token = co_await Auth->TryGetAccessTokenAsync();
    if (!token) {
        // Nothing can be sent: the answer is abandoned, so the streaming state ends here.
        // Nothing was asked, so there is no answer to file.
        if (IsCurrentStream(streamId)) EndStream();
        co_await AuthNavigationService->NavigateToLoginAsync();
        co_return;
    }
    // A client without a base address contributes an empty prefix, which leaves the page with the
    // path alone.
    const auto baseAddress = AuthClient()->BaseAddress();
    co_await JS->InvokeVoidAsync(Functions::StartAnswerStream,
                                 baseAddress.value_or("") + ApiUrlBuilder->ChatSend(), body,
                                 DataTransfer->ThreadId, *token, callbackReference_, streamId);
}

Runtime::Task<> Chat::OnStreamUpdate(std::string itemJson, std::string streamId) {
    // Drops calls that arrive after disposal, for a superseded answer, or after the answer was
    // filed. The handler returns normally in these cases, so the page sees no failure from a late
    // item.
    if (IsDisposed() || !IsCurrentStream(streamId) || !inProgressMessage_) co_return;
    std::shared_ptr<MessageDTO> item;
    try {
        item = Runtime::JsonSerializer::Deserialize<std::shared_ptr<MessageDTO>>(
            itemJson, Runtime::JsonOptions::Plain());
    } catch (const Runtime::JsonException& error) {
        // Refusing the item would stop the page's delivery and leave the chat streaming for
        // good; one unreadable item is skipped and the answer goes on.
        Logger->LogWarning("Skipped an unreadable answer stream item: {Reason}", error.what());
        co_return;
    }
    if (!item) co_return;
    switch (item->Type) {
        case MessageType::Event:
            // An event item with a positive id only records the id of the answer's message; its
            // text is not looked at. Otherwise the text is tried as a progress event first and as
            // the final text second, and an event of neither kind changes nothing.
            if (item->MessageId && *item->MessageId > 0) {
                inProgressMessage_->MessageId = item->MessageId;
            } else if (item->Text) {
                // Progress changes the list of phases, which is drawn with the chat, hence the
                // full render. The final text needs none, as TryHandleFinalText notifies the
                // message item itself.
                if (TryHandleProgressEvent(*item->Text)) {
                    (void)InvokeAsync([this] { StateHasChanged(); });
                } else {
                    TryHandleFinalText(*item->Text);
                }
            }
            break;
        case MessageType::Delta: {
            // Appended in place: a delta costs its own length, not the answer's.
            auto& text = inProgressMessage_->Text;
            // Text is optional, so it gets an empty string before the first append. An item
            // without text still leaves the answer with an empty text in place of none.
            if (!text) text.emplace();
            if (item->Text) text->append(*item->Text);
            ChatMessageItem::NotifyChanged(*inProgressMessage_);
            break;
        }
        default:
            // An item of another type is a complete message of its own. It enters the conversation
            // at once, ahead of the answer in progress, which is filed only when its stream ends.
            conversation_->push_back(item);
            DataTransfer->Messages = conversation_;
            (void)InvokeAsync([this] { StateHasChanged(); });
            break;
    }
}

bool Chat::TryHandleProgressEvent(const std::string& text) {
    const auto event = EventOfKind(text, ChatStreamFormat::ProgressKind);
    // The result says whether the text was a progress event, not whether a phase was added. One
    // without a phase name still returns true, so the caller does not go on to try it as a final
    // text.
    if (!event) return false;
    const auto* phase = StringMember(*event, ChatStreamFormat::PhaseMember);
    if (phase == nullptr) return true;
    std::optional<boost::json::value> payload;
    if (const auto* value = event->if_contains(ChatStreamFormat::PayloadMember);
        value != nullptr && !value->is_null()) {
        // A JSON null counts as no payload, the same as an absent member, so later code has a
        // single case to test.
        payload = *value;
    }
    // The list grows in place (the strip renders again with the chat); past its cap the
    // earliest phase goes, so the live strip still shows the latest.
    if (!inProgressPhases_) inProgressPhases_ = std::make_shared<std::vector<ProgressPhase>>();
    if (inProgressPhases_->size() >= MaxPhases)
        inProgressPhases_->erase(inProgressPhases_->begin());
    inProgressPhases_->push_back({std::string(*phase), std::move(payload)});
    return true;
}

bool Chat::TryHandleFinalText(const std::string& text) {
    const auto event = EventOfKind(text, ChatStreamFormat::FinalTextKind);
    if (!event) return false;
    if (!inProgressMessage_) return true;
    if (const auto* finalText = StringMember(*event, ChatStreamFormat::FinalTextMember);
        finalText != nullptr && !finalText->empty()) {
        // Replaces what the deltas built up instead of adding to it: after "Hel" and "lo", a final
        // text of "Hello!" leaves "Hello!". An empty or missing final text keeps the accumulated
        // deltas.
        inProgressMessage_->Text = std::string(*finalText);
        ChatMessageItem::NotifyChanged(*inProgressMessage_);
    }
    return true;
}

// Files the answer in progress into the conversation; its phases go with it when asked.
void Chat::FileAnswerInProgress(bool keepPhases) {
    // Needs a non-null inProgressMessage_, which every caller checks first. Payloads are
    // serialized because a filed phase stores its payload as JSON text, while the live list holds
    // parsed values.
    if (keepPhases && inProgressPhases_ && !inProgressPhases_->empty()) {
        std::vector<MessageProgressPhase> phases;
        for (const auto& phase : *inProgressPhases_)
            phases.push_back(
                {phase.Phase,
                 phase.Payload ? std::optional<std::string>(boost::json::serialize(*phase.Payload))
                               : std::nullopt});
        inProgressMessage_->ProgressPhases = std::move(phases);
    }
    conversation_->push_back(inProgressMessage_);
}

// Leaves the streaming state: nothing in progress, the input unlocked, the hub told.
void Chat::EndStream() {
    // Works equally when no answer is running, which lets CancelCurrentResponse call it every
    // time; the ended signal is then raised as well. Resetting the id and the message together is
    // what makes later callbacks of the old stream return early.
    inProgressMessage_.reset();
    inProgressPhases_.reset();
    currentStreamId_ = {};
    if (chatInput_) chatInput_->SetSending(false);
    // An answer that did not finish says nothing more here: its notice tells what happened.
    if (answerAnnouncement_ == kAnswerStartedKey) answerAnnouncement_ = {};
    DataTransfer->RaiseChatStreamEnded();
}

Runtime::Task<> Chat::OnStreamComplete(int threadId, std::optional<int>, std::string streamId) {
    // This test also makes a repeated completion harmless: the first call clears the message in
    // EndStream, so a second one with the same id returns before it can file the answer twice.
    if (IsDisposed() || !IsCurrentStream(streamId) || !inProgressMessage_) co_return;
    FileAnswerInProgress(true);
    DataTransfer->ThreadId = threadId;
    // The answer is filed and the stream ends whatever the save does: a failed save (a full
    // disk) must not leave the input locked or the answer in progress to be filed again.
    EndStream();
    answerAnnouncement_ = kAnswerFinishedKey;
    try {
        co_await DataTransfer->SaveToStorage();
    } catch (...) {
        // The failure is logged and goes no further, so the suggestions are still updated and the
        // finished answer is still drawn.
        Logger->LogError(std::current_exception(), "Saving the state after an answer failed");
    }
    if (chatSuggestions_) chatSuggestions_->Update(*conversation_);
    co_await RenderAsync();
}

Runtime::Task<> Chat::OnStreamFailed(std::string streamId, std::optional<std::string> reason) {
    if (IsDisposed() || !IsCurrentStream(streamId) || !inProgressMessage_) co_return;
    Logger->LogWarning("The answer stream failed: {Reason}", reason.value_or("unknown"));
    // What arrived before the failure stays in the conversation together with its phases, and the
    // notice below the list explains why it stops. The thread id is left as it was, since a
    // failure brings none.
    FileAnswerInProgress(true);
    // A missing reason never equals the too-long one, so it gets the general interruption notice.
    // The notice stays until the next send or a new conversation clears it.
    streamNotice_ = Text(reason == Names::AnswerStream::TooLongReason ? "Chat.AnswerTooLong"
                                                                      : "Chat.StreamInterrupted");
    EndStream();
    co_await RenderAsync();
}

void Chat::CancelCurrentResponse() {
    // Only an answer is filed; the loading placeholder of a thread load is dropped.
    if (inProgressMessage_ && inProgressMessage_->Role == MessageRole::Assistant) {
        // Must come before EndStream, which drops the message and clears the id that the abort
        // call below still has to pass. The phases are not kept for an abandoned answer.
        FileAnswerInProgress(false);
        // The page stops reading the abandoned answer, so the send that started it ends.
        Runtime::FireAndForget(
            JS->InvokeVoidAsync(Functions::AbortAnswerStream, currentStreamId_.ToString()),
            "aborting an abandoned answer");
    }
    EndStream();
}

// --- Lifecycle and layout ---

void Chat::OnInitialized() {
    // Set ahead of time but not visible yet: Revealed gives the hidden suffix until
    // welcomeComplete_ is true, and only then this animated one. ShowWelcomeAsync empties it when
    // the welcome is to appear without animation.
    welcomeRevealClass_ = std::string(kAnimationSuffix);
    cultureChanged_ =
        LocalizationService->OnCultureChanged().Subscribe([this] { HandleCultureChanged(); });
}

void Chat::Dispose() {
    // The subscription's callback captures `this`, so it has to end before the component goes.
    cultureChanged_.Reset();
    // The page's later stream callbacks fail, which ends its reading of the stream.
    callbackReference_.Dispose();
}

void Chat::HandleCultureChanged() {
    // Dropping the shared topics forces a new request, because LoadTrendingTopicsAsync otherwise
    // reuses them. The loading flag makes the render below show the spinner in place of the old
    // topics.
    DataTransfer->TrendingTopics = nullptr;
    isLoadingTrendingTopics_ = true;
    RunDetached(
        [this] {
            StateHasChanged();
            return LoadTrendingTopicsAsync();
        },
        "reloading the trending topics");
}

Runtime::Task<> Chat::OnAfterRenderAsync(bool firstRender) {
    if (!firstRender) co_return;
    try {
        // Runs after the first render because it needs the page script and the child components
        // that BuildRenderTree has captured by then. A lost page connection and a cancellation are
        // caught ahead of the general handler, so they end the start-up silently; other failures
        // are printed.
        co_await RunFirstRenderSequenceAsync();
    } catch (const Velmora::Components::JSDisconnectedException&) {
    } catch (const Runtime::TaskCanceledException&) {
    } catch (const std::exception& error) {
        std::cout << kConsolePrefix << error.what() << std::endl;
    }
}

Runtime::Task<> Chat::RunFirstRenderSequenceAsync() {
    // Comes before anything that can send, because AddUserMessageAsync passes this reference to
    // the page for the stream callbacks.
    callbackReference_ = Velmora::Components::CallbackReference<Chat>::Create(*this);
    // Restoring first lets a stored message bring back its thread: it sets DataTransfer->ThreadId,
    // which the thread choice further down then loads if no Thread parameter was given.
    co_await RestoreTemporarilyStoredMessageAsync();
    const auto prepare = [this]() -> Runtime::Task<> {
        try {
            // A failing start script is ignored so that the rest of the sequence, including a
            // waiting question, still runs.
            co_await JS->InvokeVoidAsync(Functions::StartChat);
        } catch (const std::exception&) {
        }
    };
    if (DataTransfer->PendingChatQuestion && !IsBlank(*DataTransfer->PendingChatQuestion)) {
        // Copied before the reset that destroys the original. Clearing the question first keeps a
        // later start from sending it again, and clearing the thread id keeps it out of an earlier
        // thread. This path returns without loading a thread, the welcome or the topics.
        std::string question = *DataTransfer->PendingChatQuestion;
        DataTransfer->PendingChatQuestion.reset();
        DataTransfer->ThreadId.reset();
        co_await prepare();
        co_await AddUserMessageAsync(std::make_shared<MessageDTO>(MessageRole::User, question));
        co_return;
    }
    // An explicit Thread wins over the remembered one. With Thread 7 and a remembered 5, thread 7
    // is loaded; with both 7 nothing is fetched here, and the block below can fill the
    // conversation from Messages.
    if (Thread && Thread != DataTransfer->ThreadId) {
        co_await LoadThreadAsync(*Thread);
    } else if (!Thread && DataTransfer->ThreadId) {
        co_await LoadThreadAsync(*DataTransfer->ThreadId);
    }
    // Used only when the conversation is still empty, so messages just fetched for a thread are
    // neither replaced nor doubled.
    if (Messages && !Messages->empty() && conversation_->empty()) {
        conversation_->insert(conversation_->end(), Messages->begin(), Messages->end());
        if ((!DataTransfer->Suggestions || DataTransfer->Suggestions->empty()) && chatSuggestions_)
            chatSuggestions_->Update(*conversation_);
    }
    co_await prepare();
    co_await ScrollChatToBottomAsync();
    co_await ShowWelcomeAsync();
    co_await LoadTrendingTopicsAsync();
}

Runtime::Task<> Chat::ScrollChatToBottomAsync() {
    if (conversation_->empty()) co_return;
    try {
        co_await JS->InvokeVoidAsync(Functions::ScrollChatToEnd);
    } catch (const std::exception&) {
    }
}

Runtime::Task<> Chat::ShowWelcomeAsync() {
    try {
        const auto firstName = co_await Auth->GetFirstNameAsync();
        const std::string namePart =
            !firstName.empty() ? std::string((*Loc)("Chat.WelcomeName", firstName)) : std::string();
        const std::string full = std::string((*Loc)("Chat.Welcome", namePart));
        if (!DataTransfer->ShowFirstRenderChatComponentAnimations) {
            welcomeText_ = full;
            welcomeComplete_ = true;
            welcomeRevealClass_.clear();
        } else {
            const auto characters = Characters(full);
            // Spreads the reveal over about 1.5 seconds whatever the length: 30 characters wait 50
            // ms each, 40 wait 37 ms by integer division, and more than 1500 do not pause. The
            // empty case avoids a division by zero.
            const auto pause = std::chrono::milliseconds(
                characters.empty() ? 0 : 1500 / static_cast<int>(characters.size()));
            for (const auto& character : characters) {
                welcomeText_ += character;
                co_await RenderAsync();
                co_await Runtime::Delay(pause);
            }
            welcomeComplete_ = true;
            // Cleared only after the last character, so a reveal that breaks off leaves the
            // animation due for the next time.
            DataTransfer->ShowFirstRenderChatComponentAnimations = false;
        }
        co_await RenderAsync();
    } catch (const std::exception&) {
        // the reveal ends where it stands; the blocks below stay hidden in this chat
    }
}

// --- Threads, new conversation, trending topics ---

Runtime::Task<> Chat::LoadThreadAsync(int threadId) {
    CancelCurrentResponse();
    ClearConversation();
    if (chatSuggestions_) chatSuggestions_->Clear();
    // The placeholder doubles as this load's ticket. The check after the request compares
    // pointers, so even two loads of the same thread are told apart, and only the latest one fills
    // the conversation.
    const auto placeholder = std::make_shared<MessageDTO>(MessageRole::Placeholder, "");
    inProgressMessage_ = placeholder;
    const auto messages =
        co_await Runtime::HttpJson::GetFromJsonAsync<std::optional<std::vector<MessagePtr>>>(
            AuthClient(), ApiUrlBuilder->ChatThreadMessages() + std::string(kThreadQuery) +
                              std::to_string(threadId));
    // A send, another load or a new conversation took over while the messages were on their
    // way: their state stays as it is.
    if (inProgressMessage_ != placeholder) co_return;
    if (messages) conversation_->insert(conversation_->end(), messages->begin(), messages->end());
    DataTransfer->ThreadId = threadId;
    DataTransfer->Messages = conversation_;
    inProgressMessage_.reset();
    inProgressPhases_.reset();
    if (chatSuggestions_) chatSuggestions_->Update(*conversation_);
    co_await RenderAsync();
    // Follows the render so that the loaded messages are on the page before it scrolls to their
    // end.
    co_await ScrollChatToBottomAsync();
}

// Empties the conversation; the memory its messages held goes back to the system once the page
// and the components have let them go.
void Chat::ClearConversation() {
    // An already empty conversation does not ask for a memory release. Otherwise the messages are
    // cleared first, so the release comes when this list no longer holds them.
    if (conversation_->empty()) return;
    conversation_->clear();
    MemoryRelease->ReleaseUnusedMemory();
}

Runtime::Task<> Chat::LoadThreadFromHistoryAsync(ThreadHistoryDTO thread) {
    return LoadThreadAsync(thread.ThreadId);
}

Runtime::Task<> Chat::ResetConversationAsync() {
    CancelCurrentResponse();
    ClearConversation();
    streamNotice_.reset();
    if (chatSuggestions_) chatSuggestions_->Clear();
    if (chatInput_) chatInput_->Clear();
    DataTransfer->ThreadId.reset();
    co_await RenderAsync();
    if (chatInput_) co_await chatInput_->FocusAsync();
}

Runtime::Task<> Chat::LoadTrendingTopicsAsync() {
    // Topics already held by DataTransfer are reused without a request. A successful answer is
    // stored there even when it is empty; after a failure only the local list is set, so a later
    // load asks again.
    if (DataTransfer->TrendingTopics) {
        trendingTopics_ = DataTransfer->TrendingTopics;
    } else {
        try {
            auto topics = co_await Runtime::HttpJson::GetFromJsonAsync<
                std::optional<std::vector<Velmora::Shared::Models::Topic::TrendingTopicDTO>>>(
                AuthClient(), ApiUrlBuilder->TopicTrending());
            trendingTopics_ =
                std::make_shared<std::vector<Velmora::Shared::Models::Topic::TrendingTopicDTO>>(
                    topics.value_or(
                        std::vector<Velmora::Shared::Models::Topic::TrendingTopicDTO>{}));
            DataTransfer->TrendingTopics = trendingTopics_;
        } catch (...) {
            Logger->LogError(std::current_exception(), "Loading the trending topics failed");
            trendingTopics_ =
                std::make_shared<std::vector<Velmora::Shared::Models::Topic::TrendingTopicDTO>>();
        }
    }
    isLoadingTrendingTopics_ = false;
    co_await RenderAsync();
}

Runtime::Task<> Chat::QueryTrendingTopicAsync(std::string question) {
    // Ignores a second click while the first is still being sent. The flag also disables the topic
    // buttons in BuildEmptyTranscript.
    if (isQueryingTrendingTopic_) co_return;
    isQueryingTrendingTopic_ = true;
    std::exception_ptr failure;
    try {
        co_await AddUserMessageAsync(std::make_shared<MessageDTO>(MessageRole::User, question));
    } catch (...) {
        // The exception is kept so that the flag is cleared on both paths before the caller sees
        // the failure; otherwise the topic buttons would stay disabled.
        failure = std::current_exception();
    }
    isQueryingTrendingTopic_ = false;
    if (failure) std::rethrow_exception(failure);
}

Runtime::Task<> Chat::RestoreTemporarilyStoredMessageAsync() {
    try {
        const auto text = co_await JS->InvokeAsync<std::optional<std::string>>(
            Functions::ReadStorage, Names::StorageKeys::PendingChatMessage);
        const auto thread = co_await JS->InvokeAsync<std::optional<std::string>>(
            Functions::ReadStorage, Names::StorageKeys::PendingChatThread);
        // Without a message or an input to put it in, both stored values stay where they are. The
        // text is placed in the input and not sent, and the values are removed only afterwards, so
        // a failure up to then does not lose it.
        if (!text || text->empty() || !chatInput_) co_return;
        chatInput_->SetMessageText(*text);
        DataTransfer->ThreadId = ParseThreadId(thread);
        co_await JS->InvokeVoidAsync(Functions::RemoveStorage,
                                     Names::StorageKeys::PendingChatMessage);
        co_await JS->InvokeVoidAsync(Functions::RemoveStorage,
                                     Names::StorageKeys::PendingChatThread);
    } catch (const std::exception&) {
        // the page could not be asked: what was stored stays for the next start
    }
}

Runtime::Task<> Chat::OpenSettingsModal() {
    if (settingsModal_) co_await settingsModal_->ShowAsync();
}

// --- Thread history ---

Runtime::Task<Chat::PaginatedThreadHistory> Chat::GetPageAsync(std::string uri) {
    auto page = co_await Runtime::HttpJson::GetFromJsonAsync<std::optional<PaginatedThreadHistory>>(
        AuthClient(), std::move(uri));
    // A JSON null from the server becomes an empty page, so callers can read Items without a test.
    co_return page.value_or(PaginatedThreadHistory{});
}

Runtime::Task<> Chat::LoadHistoryAsync() {
    if (!historyModal_) co_return;
    isLoadingHistory_ = true;
    historyOffset_ = 0;
    // The modal opens before the request so that it can show the loading state while the first
    // page is on its way.
    co_await historyModal_->ShowAsync();
    auto page =
        co_await GetPageAsync(ApiUrlBuilder->ChatThreadHistory() + std::string(kFirstHistoryPage));
    threadHistory_ = std::make_shared<std::vector<ThreadHistoryDTO>>(std::move(page.Items));
    hasMoreHistory_ = page.HasMore;
    isLoadingHistory_ = false;
    co_await RenderAsync();
}

Runtime::Task<> Chat::LoadMoreHistoryAsync() {
    // The offset moves on only once the page arrived, so a failed page is asked for again.
    const int offset = historyOffset_ + HistoryPageSize;
    auto page = co_await GetPageAsync(ApiUrlBuilder->ChatThreadHistory() +
                                      "?offset=" + std::to_string(offset));
    historyOffset_ = offset;
    threadHistory_->insert(threadHistory_->end(), page.Items.begin(), page.Items.end());
    hasMoreHistory_ = page.HasMore;
    co_await RenderAsync();
}

Runtime::Task<Chat::PaginatedThreadHistory> Chat::SearchThreadsAsync(std::string text, int offset) {
    // A new search (offset 0) supersedes every earlier one: their late answers are refused.
    if (offset == 0) ++searchGeneration_;
    const int generation = searchGeneration_;
    auto page = co_await GetPageAsync(ApiUrlBuilder->ChatSearchThreads() +
                                      "?query=" + Runtime::UriEscape::EscapeDataString(text) +
                                      "&offset=" + std::to_string(offset));
    if (generation != searchGeneration_) throw Runtime::TaskCanceledException();
    co_return page;
}

Runtime::Task<> Chat::RenameThreadAsync(std::pair<int, std::string> rename) {
    // A blank title is ignored without a request, so the thread keeps its old one.
    if (IsBlank(rename.second)) co_return;
    Velmora::Shared::Models::Chat::RenameThreadDTO body;
    body.ThreadId = rename.first;
    body.NewTitle = rename.second;
    co_await Runtime::HttpJson::PostAsJsonAsync(AuthClient(), ApiUrlBuilder->ChatRenameThread(),
                                                body);
    co_await RefreshHistoryAsync();
}

Runtime::Task<> Chat::DeleteThreadAsync(ThreadHistoryDTO thread) {
    const auto response = co_await AuthClient()->PostAsync(
        ApiUrlBuilder->ChatDeleteThread() + "/" + std::to_string(thread.ThreadId), nullptr);
    // A delete the server refused leaves the open conversation alone.
    if (response->IsSuccessStatusCode() && DataTransfer->ThreadId == thread.ThreadId) {
        DataTransfer->ThreadId.reset();
        co_await ResetConversationAsync();
    }
    // Runs after a refused delete too, so the list shows what the server still holds.
    co_await RefreshHistoryAsync();
}

Runtime::Task<> Chat::RefreshHistoryAsync() {
    // Fetches again everything loaded so far in one request, so the list does not shrink to its
    // first page after a rename or delete. With a page size of 20 and an offset of 40, it asks for
    // 60 threads from the start.
    auto page = co_await GetPageAsync(ApiUrlBuilder->ChatThreadHistory() + "?offset=0&count=" +
                                      std::to_string(historyOffset_ + HistoryPageSize));
    threadHistory_ = std::make_shared<std::vector<ThreadHistoryDTO>>(std::move(page.Items));
    hasMoreHistory_ = page.HasMore;
    co_await RenderAsync();
}

// --- Render tree ---

std::string Chat::Text(std::string_view key) const {
    return (*Loc)[key];
}

std::string Chat::Revealed(std::string_view baseClass) const {
    // Keeps the blocks below the welcome text hidden until the text is complete, then adds
    // whatever reveal class applies, which is empty when the animation is skipped.
    return std::string(baseClass) +
           (welcomeComplete_ ? welcomeRevealClass_ : std::string(kHiddenSuffix));
}

void Chat::BuildEmptyTranscript(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "chat-welcome"}}, [&] {
        b.Element("h1", {{"class", "chat-welcome__text"}}, welcomeText_);
        b.Element("p", {{"class", Revealed("chat-welcome__subtitle")}}, Text("Chat.Subtitle"));
    });
    b.Element("div", {{"class", Revealed("chat-welcome__second")}},
              [&] { b.Element("p", {}, Text("Chat.SecondText")); });
    b.Element("section", {{"class", Revealed("chat-trending")}}, [&] {
        b.Element("h2", {{"class", "chat-trending__heading"}}, Text("Chat.TrendingHeading"));
        if (isLoadingTrendingTopics_) {
            b.Component<LoadingSpinner>();
        } else if (trendingTopics_ && !trendingTopics_->empty()) {
            b.Element("div", {{"class", Revealed("chat-trending__list")}}, [&] {
                b.Element("ul", [&] {
                    b.Element("li", [&] {
                        for (const auto& topic : *trendingTopics_) {
                            // The click handler outlives this loop, so it captures its own copy of
                            // the question and not a reference to the topic.
                            const std::string question = topic.Question;
                            b.Element("button", [&] {
                                b.Attribute("type", "button");
                                b.Attribute("class", "chat-trending__topic");
                                b.Attribute("disabled", IsSending() || isQueryingTrendingTopic_);
                                b.OnClick(
                                    [this, question] { return QueryTrendingTopicAsync(question); });
                                b.Text(question);
                            });
                        }
                    });
                });
            });
        } else {
            b.Element("div", {{"class", Revealed("chat-trending__empty")}},
                      [&] { b.Element("p", {}, Text("Chat.NoTopics")); });
        }
    });
}

void Chat::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "chat"}, {"data-scope", "chat"}}, [&] {
        b.Component<EngagementBridge>();
        if (FeatureFlags->FdaDrugLookup()) b.Component<DrugSummaryModal>();
        if (FeatureFlags->GuidanceWorkflows()) {
            b.Component<GuidanceWorkflowBridge>([&](GuidanceWorkflowBridge& bridge) {
                bridge.OnSelected = Callback(&Chat::AddUserMessageAsync);
            });
        }
        b.Component<ChatHeader>([&](ChatHeader& header) {
            header.OnNewChat = Callback(&Chat::ResetConversationAsync);
            header.OnHistoryClick = Callback(&Chat::LoadHistoryAsync);
        });
        // The child references are set while rendering, so they can be null before the first
        // render; the methods that use them test for that.
        historyModal_ = b.Component<ThreadHistoryModal>([&](ThreadHistoryModal& modal) {
            modal.History = threadHistory_;
            modal.IsLoading = isLoadingHistory_;
            modal.HasMoreHistory = hasMoreHistory_;
            modal.OnLoadMoreHistory = Callback(&Chat::LoadMoreHistoryAsync);
            modal.OnThreadSelected = Callback(&Chat::LoadThreadFromHistoryAsync);
            modal.OnRename = Callback(&Chat::RenameThreadAsync);
            modal.OnDelete = Callback(&Chat::DeleteThreadAsync);
            modal.OnSearch = [this](std::string text, int offset) {
                return SearchThreadsAsync(std::move(text), offset);
            };
        });
        b.Component<ChatMessageList>([&](ChatMessageList& list) {
            list.Messages = conversation_;
            // The list gets the same message object that the stream callbacks change in place,
            // which is why a delta needs only a notification to the item and not a new render of
            // the chat. During a thread load this is the placeholder.
            list.InProgressMessage = inProgressMessage_;
            list.InProgressPhases = inProgressPhases_;
            list.NoMessagesContent = [this](RenderTreeBuilder& inner) {
                BuildEmptyTranscript(inner);
            };
        });
        if (streamNotice_) {
            b.Element("p", {{"class", "chat__notice"}, {"role", "status"}}, *streamNotice_);
        }
        // What a screen reader hears of an answer: that it started and that it ended, never
        // its text as it streams in.
        b.Element("div",
                  {{"id", Names::ElementIds::AnswerAnnouncer},
                   {"class", "visually-hidden"},
                   {"role", "status"},
                   {"aria-live", "polite"}},
                  answerAnnouncement_.empty() ? std::string() : Text(answerAnnouncement_));
        b.Element("div", {{"class", "chat__input-area"}}, [&] {
            b.Element("div", {{"class", "chat__input-inner"}}, [&] {
                chatSuggestions_ = b.Component<ChatSuggestions>([&](ChatSuggestions& suggestions) {
                    suggestions.OnSelected = Callback(&Chat::AddUserMessageAsync);
                    suggestions.IsSending = IsSending();
                });
                chatInput_ = b.Component<ChatInput>([&](ChatInput& input) {
                    input.OnSend = Callback(&Chat::AddUserMessageAsync);
                    input.OnSettingsOpenRequest = Callback(&Chat::OpenSettingsModal);
                });
                if (ShowSurvey) b.Component<SurveyPrompt>();
            });
        });
    });
    settingsModal_ = b.Component<ChatSettingsModal>();
}

}  // namespace Velmora::UI::Chat
