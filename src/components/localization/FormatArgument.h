#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Velmora::Components {

// One argument of a composite format: a text, a whole number or a floating-point number.
// Numbers are written in the format's culture when the text is built.
class FormatArgument {
public:
    using Variant = std::variant<std::string, std::int64_t, double>;

    FormatArgument(std::string_view text) : value_(std::string(text)) {}
    FormatArgument(const char* text) : value_(std::string(text ? text : "")) {}
    FormatArgument(const std::string& text) : value_(text) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArgument(T number)
        : value_(static_cast<std::int64_t>(number)) {}
    template <std::floating_point T>
    FormatArgument(T number) : value_(static_cast<double>(number)) {}

    const Variant& Value() const { return value_; }

private:
    Variant value_;
};

}  // namespace Velmora::Components
