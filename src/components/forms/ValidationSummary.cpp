/*
 * Lists all messages of the edit context it follows, and redraws when that context reports a
 * changed validation state. Follow runs when parameters are set and moves the subscription only if
 * the context is a different one.
 */
#include "components/forms/ValidationSummary.h"

namespace Velmora::Components {

void ValidationSummary::Follow() {
    std::shared_ptr<EditContext> current = context_ ? *context_ : nullptr;
    if (current == followed_) return;
    followed_ = current;
    // The old subscription is dropped even when no new context follows.
    stateChanged_.Reset();
    if (followed_) {
        stateChanged_ =
            followed_->OnValidationStateChanged().Subscribe([this] { StateHasChanged(); });
    }
}

void ValidationSummary::OnParametersSet() {
    Follow();
}

void ValidationSummary::Dispose() {
    stateChanged_.Reset();
}

void ValidationSummary::BuildRenderTree(RenderTreeBuilder& builder) {
    if (!followed_) return;
    auto messages = followed_->GetValidationMessages();
    // Returning here avoids writing an empty list element.
    if (messages.empty()) return;
    builder.Element("ul", {{"class", "validation-errors"}}, [&] {
        for (const auto& message : messages) {
            builder.Element("li", {{"class", "validation-message"}}, message);
        }
    });
}

}  // namespace Velmora::Components
