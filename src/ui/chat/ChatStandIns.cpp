/*
 * Renders the suggestion row and the history dialog as plain containers whose data attributes
 * carry the component's current flags, with one child row per history entry.
 */
#include "ui/chat/ChatStandIns.h"

namespace Velmora::UI::Chat {

using Velmora::Components::RenderTreeBuilder;

void ChatSuggestions::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "chat-suggestions"}, {"data-sending", IsSending}});
}

void ThreadHistoryModal::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "thread-history"}, {"data-loading", IsLoading}}, [&] {
        // Null rows leave the container childless, just as an empty list does; data-loading is
        // still set.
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
