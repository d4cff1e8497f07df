#include "ui/chat/ChatStandIns.h"

#include <map>

namespace Velmora::UI::Chat {

namespace {

using Velmora::Components::RenderTreeBuilder;

std::map<const Velmora::Shared::Models::Chat::MessageDTO*, std::weak_ptr<ChatMessageItem>>&
Registry() {
    static std::map<const Velmora::Shared::Models::Chat::MessageDTO*,
                    std::weak_ptr<ChatMessageItem>>
        items;
    return items;
}

}  // namespace

void ChatMessageItem::NotifyChanged(const MessagePtr& message) {
    const auto found = Registry().find(message.get());
    if (found == Registry().end()) return;
    if (const auto item = found->second.lock(); item && !item->IsDisposed()) {
        (void)item->InvokeAsync([item] { item->StateHasChanged(); });
    }
}

void ChatMessageItem::OnInitialized() {
    std::erase_if(Registry(), [](const auto& entry) { return entry.second.expired(); });
    if (Message) {
        Registry()[Message.get()] = std::static_pointer_cast<ChatMessageItem>(shared_from_this());
    }
}

void ChatMessageItem::BuildRenderTree(RenderTreeBuilder& b) {
    if (!Message) return;
    b.Element("div",
              {{"class", "chat-message"},
               {"data-role", std::to_string(static_cast<int>(Message->Role))},
               {"data-message-id", Message->MessageId ? std::to_string(*Message->MessageId) : ""},
               {"data-in-progress", InProgress}},
              [&] { b.Text(Message->Text.value_or("")); });
}

void ProgressChipStrip::BuildRenderTree(RenderTreeBuilder& b) {
    if (!Phases || Phases->empty()) return;
    b.Element("ul", {{"class", "progress-chips"}, {"data-active", IsActive}}, [&] {
        for (const auto& phase : *Phases)
            b.Element("li", {{"class", "progress-chip"}}, phase.Phase);
    });
}

void ChatInput::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "chat-input"}, {"data-sending", IsSending}}, [&] {
        b.Element("textarea", {{"class", "chat-input__text"}, {"disabled", IsSending}},
                  MessageText);
    });
}

void ChatSuggestions::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "chat-suggestions"}, {"data-sending", IsSending}});
}

void ThreadHistoryModal::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "thread-history"}, {"data-loading", IsLoading}}, [&] {
        if (!HistoryRows) return;
        for (const auto& row : *HistoryRows) {
            b.Element("div",
                      {{"class", "thread-history__row"},
                       {"data-thread-id", std::to_string(row.ThreadId)}},
                      row.Title);
        }
    });
}

}  // namespace Velmora::UI::Chat
