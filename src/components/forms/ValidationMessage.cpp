/*
 * Shows one field's messages from the edit context it follows, and asks for a new render whenever
 * that context reports a changed validation state.
 */
#include "components/forms/ValidationMessage.h"

namespace Velmora::Components {

void ValidationMessage::Follow() {
    std::shared_ptr<EditContext> current = context_ ? *context_ : nullptr;
    // Parameters can be set many times with the same context; the existing subscription is then
    // kept.
    if (current == followed_) return;
    followed_ = current;
    stateChanged_.Reset();
    if (followed_) {
        stateChanged_ =
            followed_->OnValidationStateChanged().Subscribe([this] { StateHasChanged(); });
    }
}

void ValidationMessage::OnParametersSet() {
    Follow();
}

void ValidationMessage::Dispose() {
    stateChanged_.Reset();
}

void ValidationMessage::BuildRenderTree(RenderTreeBuilder& builder) {
    if (!followed_ || !For) return;
    for (const auto& message : followed_->GetValidationMessages(For)) {
        builder.Element("div", {{"class", "validation-message"}}, message);
    }
}

}  // namespace Velmora::Components
