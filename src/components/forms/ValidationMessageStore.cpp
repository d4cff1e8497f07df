/*
 * Keeps a list of messages and registers itself with an edit context by raw pointer, from
 * construction until destruction. Adding and clearing only alter the list; no change is announced
 * here.
 */
#include "components/forms/ValidationMessageStore.h"

#include "components/forms/EditContext.h"

namespace Velmora::Components {

ValidationMessageStore::ValidationMessageStore(const std::shared_ptr<EditContext>& context)
    : context_(context) {
    context->stores_.push_back(this);
}

ValidationMessageStore::~ValidationMessageStore() {
    // The context may already be gone; the lock then gives null and there is no list to leave.
    if (auto context = context_.lock()) std::erase(context->stores_, this);
}

void ValidationMessageStore::Add(const FieldIdentifier& field, std::string message) {
    messages_.emplace_back(field, std::move(message));
}

void ValidationMessageStore::Clear() {
    messages_.clear();
}

void ValidationMessageStore::Clear(const FieldIdentifier& field) {
    std::erase_if(messages_, [&](const auto& entry) { return entry.first == field; });
}

}  // namespace Velmora::Components
