/*
 * Fetches follow-up questions for a conversation, draws them as buttons and hands a clicked one to
 * the parent as a user message. Every request first cancels the one before it and keeps its own
 * token, which tells it after each wait whether its answer still counts. The list is held twice,
 * in the component for drawing and in the shared transfer service for the next instance. A failed
 * request empties only the component's copy.
 */
#include "ui/answers/ChatSuggestions.h"

#include "runtime/http/HttpClientJson.h"
#include "runtime/tasks/OperationCanceledException.h"
#include "runtime/text/Utf8.h"
#include "shared/services/ApiClientNames.h"

namespace Velmora::UI::Shared::Components::Chat {

using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;

namespace {

// The first `count` characters of the text, whole UTF-8 sequences only.
std::string FirstCharacters(const std::string& text, std::size_t count) {
    // The cut falls on the lead byte of the first character beyond the count. With count 2 and
    // "aéb" the continuation byte of é is skipped, b is the third character, and the result is
    // "aé".
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!Runtime::Utf8::IsContinuationByte(text[i]) && characters++ == count)
            return text.substr(0, i);
    return text;
}

}  // namespace

void ChatSuggestions::OnInitialized() {
    if (DataTransfer->Suggestions) shown_ = DataTransfer->Suggestions;
}

// A request still under way when the row goes is abandoned: nobody is left to show its answer.
void ChatSuggestions::Dispose() {
    if (request_) request_->Cancel();
}

void ChatSuggestions::Clear() {
    // The cancelled token makes an answer that arrives later return before it could fill the two
    // lists again.
    shown_.reset();
    DataTransfer->Suggestions.reset();
    if (request_) request_->Cancel();
    StateHasChanged();
}

void ChatSuggestions::Update(const std::vector<MessagePtr>& messages) {
    // The lambda holds its own copy of the vector, because the detached work can outlast the
    // caller's reference. The messages themselves stay shared.
    RunDetached([this, messages] { return UpdateSuggestionsAsync(messages); },
                "updating the suggestions");
}

Runtime::Task<> ChatSuggestions::UpdateSuggestionsAsync(std::vector<MessagePtr> messages) {
    if (request_) request_->Cancel();
    const auto source = std::make_shared<Runtime::CancellationTokenSource>();
    request_ = source;
    // The token comes from this call's own source, since request_ may already belong to a newer
    // call once a co_await resumes.
    const auto token = source->Token();
    std::vector<MessageDTO> body;
    body.reserve(messages.size());
    // Null entries are skipped, and the messages are copied by value so that the body no longer
    // depends on the shared objects.
    for (const auto& message : messages)
        if (message) body.push_back(*message);
    try {
        const auto client = HttpClientFactory->CreateClient(
            std::string(Velmora::Shared::Services::ApiClientNames::Authenticated));
        const auto response = co_await Runtime::HttpJson::PostAsJsonAsync(
            client, ApiUrlBuilder->ChatSuggestions(), body, Runtime::JsonOptions::Web(), token);
        std::optional<std::vector<std::string>> list;
        if (response->IsSuccessStatusCode())
            list = co_await Runtime::HttpJson::ReadFromJsonAsync<
                std::optional<std::vector<std::string>>>(response->Content(),
                                                         Runtime::JsonOptions::Web(), token);
        else
            list.emplace();
        // An answer that raced past a newer request or a clear changes nothing.
        if (token.IsCancellationRequested()) co_return;
        // A failure status arrives here as an empty list and a JSON null as no list at all. The
        // copy has to come before the move in the next line.
        shown_ = list;
        DataTransfer->Suggestions = std::move(list);
    } catch (const Runtime::OperationCanceledException&) {
        co_return;
    } catch (const std::exception&) {
        // A cancelled request can also end in another kind of error, and that must not empty the
        // list of the request that replaced it.
        if (token.IsCancellationRequested()) co_return;
        shown_.emplace();
    }
    const auto render = [this] { StateHasChanged(); };
    co_await InvokeAsync(render);
}

// The tracking task is not awaited, so the question does not wait for it. Tracking gets at most
// 200 characters, the message the full text.
Runtime::Task<> ChatSuggestions::AddSuggestionAsync(std::string text) {
    (void)Engagement->TrackAsync(std::string(ClickEventType), std::nullopt,
                                 FirstCharacters(text, MaxTargetKeyLength), nullptr);
    auto message = std::make_shared<MessageDTO>(MessageRole::User, text);
    co_await OnSelected.InvokeAsync(message);
}

void ChatSuggestions::BuildRenderTree(RenderTreeBuilder& b) {
    // No list draws nothing, while an empty list still draws the two containers without buttons.
    if (!shown_) return;
    b.Element("div", {{"class", "chat-suggestions"}}, [&] {
        b.Element("div", {{"class", "chat-suggestions__list"}}, [&] {
            for (const auto& suggestion : *shown_) {
                b.Element(
                    "button",
                    {{"type", "button"},
                     {"class", "chat-suggestions__item"},
                     {"disabled", IsSending}},
                    [&] {
                        // The suggestion is captured by value because the click comes after the
                        // loop, when the list may have been replaced.
                        b.OnClick([this, suggestion] { return AddSuggestionAsync(suggestion); });
                        b.Text(suggestion);
                    });
            }
        });
    });
}

}  // namespace Velmora::UI::Shared::Components::Chat
