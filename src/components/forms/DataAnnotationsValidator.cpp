/*
 * Connects the model's declared rules to the form's edit context: its events trigger validation,
 * the results go into this component's own message store, and a notification tells listeners to
 * look again. OnInitialized must have run before either validation method, as both use store_ and
 * followed_ unchecked.
 */
#include "components/forms/DataAnnotationsValidator.h"

#include <stdexcept>

namespace Velmora::Components {

void DataAnnotationsValidator::OnInitialized() {
    if (!context_ || !*context_) {
        throw std::logic_error("DataAnnotationsValidator must be placed inside an EditForm");
    }
    followed_ = *context_;
    store_ = std::make_unique<ValidationMessageStore>(followed_);
    validationRequested_ =
        followed_->OnValidationRequested().Subscribe([this] { ValidateModel(); });
    fieldChanged_ = followed_->OnFieldChanged().Subscribe(
        [this](const FieldIdentifier& field) { ValidateField(field); });
}

void DataAnnotationsValidator::Dispose() {
    // Both callbacks use store_, so the subscriptions end before it is destroyed.
    validationRequested_.Reset();
    fieldChanged_.Reset();
    // The store is null when OnInitialized threw, and followed_ may then be null too.
    if (store_) {
        store_.reset();
        followed_->NotifyValidationStateChanged();
    }
}

void DataAnnotationsValidator::ValidateModel() {
    store_->Clear();
    for (auto& result : followed_->Validator().Validate(followed_->Model())) {
        store_->Add(result.Field, std::move(result.Message));
    }
    followed_->NotifyValidationStateChanged();
}

void DataAnnotationsValidator::ValidateField(const FieldIdentifier& field) {
    // Only this field's messages are replaced; those of other fields stay.
    store_->Clear(field);
    for (auto& result : followed_->Validator().ValidateField(followed_->Model(), field)) {
        store_->Add(result.Field, std::move(result.Message));
    }
    followed_->NotifyValidationStateChanged();
}

}  // namespace Velmora::Components
