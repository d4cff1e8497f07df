/*
 * Draws the transcript from the fields set on the component and changes none of them. Stored
 * messages come first, in vector order, followed by either the block for the message in progress
 * or the empty content, never both. IsEmpty is consulted only when nothing is in progress, so a
 * first question being answered does not show the empty content.
 */
#include "ui/chat/ChatMessageList.h"

#include <algorithm>

#include "components/RenderKey.h"
#include "components/RenderTreeBuilder.h"
#include "ui/answers/ChatMessageItem.h"
#include "web/Names.h"

namespace Velmora::UI::Chat {

using UI::Shared::Components::Chat::ChatMessageItem;
using UI::Shared::Components::Chat::ProgressChipStrip;
using Velmora::Shared::Models::Chat::MessageRole;

// A null list, null entries, other roles and missing or empty text all count as nothing said. A
// list holding one user message without text is therefore empty, yet BuildRenderTree still adds an
// item for it above the empty content.
bool ChatMessageList::IsEmpty() const {
    if (!Messages) return true;
    return std::none_of(Messages->begin(), Messages->end(), [](const MessagePtr& message) {
        return message &&
               (message->Role == MessageRole::User || message->Role == MessageRole::Assistant) &&
               !message->Text.value_or("").empty();
    });
}

void ChatMessageList::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Element("div", {{"class", "chat-messages"}, {"data-scope", "chat-message-list"}}, [&] {
        b.Element("div",
                  {{"class", "chat-messages__list"},
                   {"id", Names::ElementIds::ChatTranscript},
                   {"aria-busy", InProgressMessage != nullptr}},
                  [&] {
                      if (Messages) {
                          for (const auto& message : *Messages) {
                              // The key comes from the message rather than its position, so an
                              // item stays tied to its message when the list shifts.
                              b.Key(Velmora::Components::RenderKey(message));
                              b.Component<ChatMessageItem>(
                                  [&](ChatMessageItem& item) { item.Message = message; });
                          }
                      }
                      if (InProgressMessage) {
                          b.Component<ProgressChipStrip>([&](ProgressChipStrip& strip) {
                              strip.Phases = InProgressPhases;
                              strip.IsActive = true;
                          });
                          b.Component<ChatMessageItem>([&](ChatMessageItem& item) {
                              item.Message = InProgressMessage;
                              item.InProgress = true;
                          });
                          b.Component<LoadingSpinner>();
                      } else if (IsEmpty()) {
                          b.Element("div", {{"class", "chat-messages__empty"}},
                                    [&] { b.Content(NoMessagesContent); });
                      }
                  });
    });
}

}  // namespace Velmora::UI::Chat
