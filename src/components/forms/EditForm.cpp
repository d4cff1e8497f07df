/*
 * Renders the form element, cascades its edit context to the content, and turns a submit into one
 * of the parent's callbacks.
 */
#include "components/forms/EditForm.h"

#include <stdexcept>

#include "components/cascading/CascadingValue.h"

namespace Velmora::Components {

void EditForm::OnParametersSet() {
    if (!Context) throw std::logic_error("EditForm needs a model or an edit context");
    // OnSubmit skips validation in HandleSubmitAsync, so the other two callbacks would never run
    // beside it.
    if (OnSubmit.HasDelegate() && (OnValidSubmit.HasDelegate() || OnInvalidSubmit.HasDelegate())) {
        throw std::logic_error(
            "EditForm takes OnSubmit or OnValidSubmit/OnInvalidSubmit, not both");
    }
}

void EditForm::BuildRenderTree(RenderTreeBuilder& builder) {
    builder.Element("form", [&] {
        HtmlAttribute::WriteAll(builder, Attributes);
        // PreventDefault stops the browser from submitting the form itself and leaving the page.
        builder.OnSubmit([this] { return HandleSubmitAsync(); }, EventFlags::PreventDefault);
        builder.Component<CascadingValue<std::shared_ptr<EditContext>>>([&](auto& value) {
            value.Value = Context;
            value.ChildContent = ChildContent;
        });
    });
}

Runtime::Task<> EditForm::HandleSubmitAsync() {
    // The local copy keeps this context alive and the same for the whole submit, even if a render
    // replaces Context meanwhile.
    auto context = Context;
    if (OnSubmit.HasDelegate()) {
        co_await OnSubmit.InvokeAsync(context);
        co_return;
    }
    if (context->Validate()) {
        co_await OnValidSubmit.InvokeAsync(context);
    } else {
        co_await OnInvalidSubmit.InvokeAsync(context);
    }
}

}  // namespace Velmora::Components
