#pragma once

#include <vector>

#include "components/forms/FieldIdentifier.h"
#include "components/forms/ValidationResult.h"

namespace Velmora::Components {

// The validation rules of one model type, applied to a model object.
class ModelValidator {
public:
    virtual ~ModelValidator() = default;
    virtual std::vector<ValidationResult> Validate(const void* model) const = 0;
    virtual std::vector<ValidationResult> ValidateField(const void* model,
                                                        const FieldIdentifier& field) const = 0;
};

}  // namespace Velmora::Components
