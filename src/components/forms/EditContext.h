#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "components/forms/FieldIdentifier.h"
#include "components/forms/ModelValidator.h"
#include "components/forms/ValidationRules.h"
#include "runtime/tasks/Event.h"

namespace Velmora::Components {

class ValidationMessageStore;

// The state of one form over its model: which fields were changed, the validation messages of
// the stores that validate it, and the notifications between inputs, validators and messages.
class EditContext : public std::enable_shared_from_this<EditContext> {
public:
    template <class TModel>
    explicit EditContext(TModel& model)
        : model_(&model), validator_(ValidationRules<TModel>::ForModel()) {}
    EditContext(const EditContext&) = delete;
    EditContext& operator=(const EditContext&) = delete;

    const void* Model() const { return model_; }
    const ModelValidator& Validator() const { return *validator_; }

    Runtime::Event<const FieldIdentifier&>& OnFieldChanged() { return onFieldChanged_; }
    Runtime::Event<>& OnValidationRequested() { return onValidationRequested_; }
    Runtime::Event<>& OnValidationStateChanged() { return onValidationStateChanged_; }

    // An input changed the field: marks it modified and raises OnFieldChanged.
    void NotifyFieldChanged(const FieldIdentifier& field);
    void NotifyValidationStateChanged();

    // Asks every validator to validate the whole model; true when no message remains.
    bool Validate();

    bool IsModified() const { return !modified_.empty(); }
    bool IsModified(const FieldIdentifier& field) const {
        return modified_.contains(field.Address());
    }
    void MarkAsUnmodified() { modified_.clear(); }

    std::vector<std::string> GetValidationMessages() const;
    std::vector<std::string> GetValidationMessages(const FieldIdentifier& field) const;
    bool IsValid(const FieldIdentifier& field) const {
        return GetValidationMessages(field).empty();
    }

private:
    friend class ValidationMessageStore;

    const void* model_;
    std::shared_ptr<const ModelValidator> validator_;
    std::set<const void*> modified_;
    std::vector<const ValidationMessageStore*> stores_;
    Runtime::Event<const FieldIdentifier&> onFieldChanged_;
    Runtime::Event<> onValidationRequested_;
    Runtime::Event<> onValidationStateChanged_;
};

}  // namespace Velmora::Components
