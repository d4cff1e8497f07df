#pragma once

#include <memory>
#include <vector>

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/elements/HtmlAttribute.h"
#include "components/forms/EditContext.h"

namespace Velmora::Components {

// A <form> over a model. On submit it validates the model and calls OnValidSubmit or
// OnInvalidSubmit; OnSubmit, when given instead, is called without validating. The components
// inside ChildContent (inputs, validators, messages) find its EditContext as a cascading value.
//
//     b.Component<EditForm>([&](EditForm& form) {
//         form.SetModel(credentials);
//         form.OnValidSubmit = Callback(&Login::SubmitLogin);
//         form.ChildContent = [this](RenderTreeBuilder& b) { ... };
//     });
class EditForm : public ComponentBase {
public:
    using Submit = EventCallback<std::shared_ptr<EditContext>>;

    std::shared_ptr<EditContext> Context;   // parameter (or SetModel)
    Submit OnSubmit;                        // parameter
    Submit OnValidSubmit;                   // parameter
    Submit OnInvalidSubmit;                 // parameter
    RenderFragment ChildContent;            // parameter
    std::vector<HtmlAttribute> Attributes;  // parameter: attributes of the <form>

    // Uses `model`: a new edit context when it is another object than the current context's.
    template <class TModel>
    void SetModel(TModel& model) {
        if (!Context || Context->Model() != &model) Context = std::make_shared<EditContext>(model);
    }

protected:
    void OnParametersSet() override;
    void BuildRenderTree(RenderTreeBuilder& builder) override;

private:
    Runtime::Task<> HandleSubmitAsync();
};

}  // namespace Velmora::Components
