#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Velmora::Components {

// The value of an attribute as a component writes it: a text, a number (written in its shortest
// form), or a bool (true: present with an empty value; false: absent). An empty optional makes
// the attribute absent. Texts are read at once; a temporary is fine.
class AttributeValue {
public:
    enum class Kind { Absent, Text, Bool };

    AttributeValue() = default;
    AttributeValue(const char* text)
        : kind_(text ? Kind::Text : Kind::Absent), text_(text ? text : "") {}
    AttributeValue(std::string_view text) : kind_(Kind::Text), text_(text) {}
    AttributeValue(const std::string& text) : kind_(Kind::Text), text_(text) {}
    AttributeValue(bool value) : kind_(Kind::Bool), bool_(value) {}

    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
        AttributeValue(T number)
        : kind_(Kind::Text) {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        owned_.assign(buffer, result.ptr);
        text_ = owned_;
    }

    template <class T>
    AttributeValue(const std::optional<T>& value) {
        if (value) *this = AttributeValue(*value);
    }

    AttributeValue(const AttributeValue& other) { *this = other; }
    AttributeValue& operator=(const AttributeValue& other) {
        kind_ = other.kind_;
        bool_ = other.bool_;
        owned_ = other.owned_;
        text_ = other.owned_.empty() ? other.text_ : std::string_view(owned_);
        return *this;
    }

    Kind GetKind() const { return kind_; }
    std::string_view Text() const { return text_; }
    bool Bool() const { return bool_; }

private:
    Kind kind_ = Kind::Absent;
    std::string_view text_;
    bool bool_ = false;
    std::string owned_;
};

}  // namespace Velmora::Components
