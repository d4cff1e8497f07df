#pragma once

#include <memory>

#include "components/ComponentBase.h"
#include "components/cascading/CascadingParameter.h"
#include "components/forms/EditContext.h"
#include "components/forms/ValidationMessageStore.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Components {

// Applies the rules the form's model type declares (DescribeValidation): the whole model when
// the form asks for validation, one field when an input changes it. Place it inside an EditForm.
class DataAnnotationsValidator : public ComponentBase {
protected:
    void OnInitialized() override;
    void Dispose() override;

private:
    void ValidateModel();
    void ValidateField(const FieldIdentifier& field);

    CascadingParameter<std::shared_ptr<EditContext>> context_{this};
    std::shared_ptr<EditContext> followed_;
    std::unique_ptr<ValidationMessageStore> store_;
    Runtime::EventSubscription validationRequested_;
    Runtime::EventSubscription fieldChanged_;
};

}  // namespace Velmora::Components
