/*
 * Declares a component that tracks the cascaded edit context and redraws one field's messages.
 * Both OnParametersSet and the callback given to the cascading parameter lead to Follow, which
 * moves the subscription when the context has changed.
 */
#pragma once

#include <memory>

#include "components/ComponentBase.h"
#include "components/cascading/CascadingParameter.h"
#include "components/forms/EditContext.h"
#include "components/forms/FieldIdentifier.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Components {

// The validation messages of one field (<div class="validation-message"> each). Place it inside
// an EditForm with For = FieldIdentifier::Of(model.Field).
class ValidationMessage : public ComponentBase {
public:
    FieldIdentifier For;  // parameter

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
    // The context now subscribed to, kept to detect a change; being declared before stateChanged_,
    // it is destroyed after the subscription.
    std::shared_ptr<EditContext> followed_;
    Runtime::EventSubscription stateChanged_;
};

}  // namespace Velmora::Components
