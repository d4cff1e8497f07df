/*
 * Draws the row of refinement buttons and reports the chosen one. SetActions and Clear replace or
 * drop the list and request a render; a click empties the list, starts the tracking call without
 * waiting for it, and then awaits the owner's callback.
 */
#include "ui/answers/ChatRefinementActions.h"

#include "ui/answers/RefinementIcons.h"

namespace Velmora::UI::Shared::Components::Chat {

using Velmora::Components::RenderTreeBuilder;

void ChatRefinementActions::SetActions(std::vector<RefinementAction> actions) {
    actions_ = std::move(actions);
    StateHasChanged();
}

void ChatRefinementActions::Clear() {
    actions_.reset();
    StateHasChanged();
}

std::string ChatRefinementActions::GetIcon(const std::optional<std::string>& type) {
    return RefinementIcons::IconOf(RefinementIcons::Types, type);
}

// The action is taken by value because the reset destroys the list it came from. Resetting before
// the await means the row is already gone from the state while the owner works on the choice.
Runtime::Task<> ChatRefinementActions::OnActionClick(RefinementAction action) {
    actions_.reset();
    (void)Engagement->TrackAsync(std::string(ClickEventType), std::nullopt, action.Type, nullptr);
    co_await OnSelected.InvokeAsync(action);
}

void ChatRefinementActions::BuildRenderTree(RenderTreeBuilder& b) {
    // No list and an empty list look the same: nothing is drawn, not even the wrapper.
    if (!actions_ || actions_->empty()) return;
    b.Element("div", {{"class", "chat-refinements"}}, [&] {
        b.Element("div", {{"class", "chat-refinements__list"}}, [&] {
            for (const auto& action : *actions_) {
                b.Element("button",
                          {{"type", "button"},
                           {"class", "chat-refinements__item"},
                           {"disabled", IsSending}},
                          [&] {
                              // Captures a copy, since the click comes after the loop and the list
                              // may have been replaced by then.
                              b.OnClick([this, action] { return OnActionClick(action); });
                              b.Element("span", {{"class", "chat-refinements__icon"}},
                                        GetIcon(action.Type));
                              b.Text(IconSeparator);
                              b.Text(action.Label);
                          });
            }
        });
    });
}

}  // namespace Velmora::UI::Shared::Components::Chat
