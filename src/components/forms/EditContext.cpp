/*
 * Passes form events to subscribers and gathers messages from the registered stores, which
 * validators and inputs fill.
 */
#include "components/forms/EditContext.h"

#include "components/forms/ValidationMessageStore.h"

namespace Velmora::Components {

void EditContext::NotifyFieldChanged(const FieldIdentifier& field) {
    // Fields are tracked by address, so changing one twice leaves a single entry.
    modified_.insert(field.Address());
    onFieldChanged_.Raise(field);
}

void EditContext::NotifyValidationStateChanged() {
    onValidationStateChanged_.Raise();
}

bool EditContext::Validate() {
    // The messages are read as soon as Raise returns, so validators must have filled their stores
    // by then. Messages in other stores count too, such as an input's parse error.
    onValidationRequested_.Raise();
    return GetValidationMessages().empty();
}

std::vector<std::string> EditContext::GetValidationMessages() const {
    std::vector<std::string> messages;
    for (const auto* store : stores_) {
        for (const auto& [field, message] : store->Messages()) messages.push_back(message);
    }
    return messages;
}

std::vector<std::string> EditContext::GetValidationMessages(const FieldIdentifier& field) const {
    std::vector<std::string> messages;
    for (const auto* store : stores_) {
        for (const auto& [identifier, message] : store->Messages()) {
            if (identifier == field) messages.push_back(message);
        }
    }
    return messages;
}

}  // namespace Velmora::Components
