#pragma once

#include <string>
#include <utility>

namespace Velmora::Components {

// Names one field of a form's model by the field's address; the name is only for messages.
// Two identifiers are equal when they name the same field.
class FieldIdentifier {
public:
    FieldIdentifier() = default;
    FieldIdentifier(const void* address, std::string fieldName)
        : address_(address), fieldName_(std::move(fieldName)) {}

    template <class M>
    static FieldIdentifier Of(const M& field, std::string fieldName = {}) {
        return FieldIdentifier(&field, std::move(fieldName));
    }

    const void* Address() const { return address_; }
    const std::string& FieldName() const { return fieldName_; }
    explicit operator bool() const { return address_ != nullptr; }

    friend bool operator==(const FieldIdentifier& left, const FieldIdentifier& right) {
        return left.address_ == right.address_;
    }

private:
    const void* address_ = nullptr;
    std::string fieldName_;
};

}  // namespace Velmora::Components
