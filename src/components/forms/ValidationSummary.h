#pragma once

#include <memory>

#include "components/ComponentBase.h"
#include "components/cascading/CascadingParameter.h"
#include "components/forms/EditContext.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Components {

// The form's validation messages as a list (<ul class="validation-errors"> of
// <li class="validation-message">); nothing while there are none. Place it inside an EditForm.
class ValidationSummary : public ComponentBase {
protected:
    void OnParametersSet() override;
    void BuildRenderTree(RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    void Follow();

    CascadingParameter<std::shared_ptr<EditContext>> context_{this, {}, [this] {
                                                                  Follow();
                                                                  return Runtime::CompletedTask();
                                                              }};
    std::shared_ptr<EditContext> followed_;
    Runtime::EventSubscription stateChanged_;
};

}  // namespace Velmora::Components
