#pragma once

#include <charconv>
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "components/AppendOnlyText.h"

namespace Velmora::Components {

// The value of an attribute as a component writes it: a text, a number (written in its shortest
// form), or a bool (true: present with an empty value; false: absent). An empty optional makes
// the attribute absent. Texts are read at once; a temporary is fine. An AppendOnlyText is kept by
// reference, so a render that finds it grown sends only what was appended.
class AttributeValue {
public:
    enum class Kind { Absent, Text, Bool };

    AttributeValue() = default;
    AttributeValue(const char* text)
        : kind_(text ? Kind::Text : Kind::Absent), text_(text ? text : "") {}
    AttributeValue(std::string_view text) : kind_(Kind::Text), text_(text) {}
    AttributeValue(const std::string& text) : kind_(Kind::Text), text_(text) {}
    AttributeValue(bool value) : kind_(Kind::Bool), bool_(value) {}
    AttributeValue(const AppendOnlyText& text)
        : kind_(Kind::Text), text_(text.View()), shared_(text.Storage()) {}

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
        shared_ = other.shared_;
        text_ = other.owned_.empty() ? other.text_ : std::string_view(owned_);
        return *this;
    }

    Kind GetKind() const { return kind_; }
    std::string_view Text() const { return text_; }
    bool Bool() const { return bool_; }
    // The storage of the AppendOnlyText the value was written from (Text() is all of it), or null.
    const std::shared_ptr<const std::string>& SharedText() const { return shared_; }

private:
    Kind kind_ = Kind::Absent;
    std::string_view text_;
    bool bool_ = false;
    std::string owned_;
    std::shared_ptr<const std::string> shared_;
};

}  // namespace Velmora::Components
