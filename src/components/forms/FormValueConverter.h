#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Velmora::Components {

// The text an input shows for a value and the value a text stands for: std::string, int,
// std::int64_t, double, bool and std::optional of them (an empty text is an empty optional).
// Numbers are written and read in the invariant form the page's inputs use ("1234.5").
template <class T>
struct FormValueConverter;

template <>
struct FormValueConverter<std::string> {
    static std::string ToText(const std::string& value) { return value; }
    static std::optional<std::string> TryParse(std::string_view text) { return std::string(text); }
};

template <class T>
requires(std::is_same_v<T, int> || std::is_same_v<T, std::int64_t> ||
         std::is_same_v<T, double>) struct FormValueConverter<T> {
    static std::string ToText(T value) {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }
    static std::optional<T> TryParse(std::string_view text) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        T value{};
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        if constexpr (std::is_same_v<T, double>) {
            if (!std::isfinite(value)) return std::nullopt;
        }
        return value;
    }
};

template <>
struct FormValueConverter<bool> {
    static std::string ToText(bool value) { return value ? "true" : "false"; }
    static std::optional<bool> TryParse(std::string_view text) {
        if (text == "true" || text == "True") return true;
        if (text == "false" || text == "False") return false;
        return std::nullopt;
    }
};

template <class T>
struct FormValueConverter<std::optional<T>> {
    static std::string ToText(const std::optional<T>& value) {
        return value ? FormValueConverter<T>::ToText(*value) : std::string();
    }
    static std::optional<std::optional<T>> TryParse(std::string_view text) {
        if (text.empty()) return std::optional<T>();
        auto value = FormValueConverter<T>::TryParse(text);
        if (!value) return std::nullopt;
        return std::optional<T>(std::move(*value));
    }
};

}  // namespace Velmora::Components
