/*
 * Converts address text with one specialization per supported type, picked at compile time.
 * TryConvert gives nullopt unless the whole text is a value of the type, and Accepts tells whether
 * a parameter with a given constraint may be bound to it. The optional specialization passes both
 * questions on to the one for its inner type.
 */
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "components/routing/RouteTemplate.h"
#include "runtime/text/TextCompare.h"

namespace Velmora::Components {

// Turns the text of a route or query value into the type of the page member it is bound to:
// std::string, int, std::int64_t, bool, double, or std::optional of one of them.
template <class T>
struct RouteValueConverter;

template <>
struct RouteValueConverter<std::string> {
    static std::optional<std::string> TryConvert(std::string_view text) {
        return std::string(text);
    }
    static bool Accepts(RouteTemplate::Constraint) { return true; }
};

template <class T>
requires(std::is_same_v<T, int> || std::is_same_v<T, std::int64_t>) struct RouteValueConverter<T> {
    static std::optional<T> TryConvert(std::string_view text) {
        T number{};
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // from_chars stops at the first character it cannot use, so `end` has to be checked as
        // well: "42x" reads 42, leaves the x and is rejected. Empty text and numbers outside T's
        // range come back as an error.
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return number;
    }
    // None is refused because unconstrained text need not be a number. Int suits both widths, but
    // Long only the 64-bit one.
    static bool Accepts(RouteTemplate::Constraint constraint) {
        if (constraint == RouteTemplate::Constraint::Int) return true;
        return std::is_same_v<T, std::int64_t> && constraint == RouteTemplate::Constraint::Long;
    }
};

template <>
struct RouteValueConverter<bool> {
    static std::optional<bool> TryConvert(std::string_view text) {
        using Runtime::StringComparison;
        using Runtime::TextCompare;
        if (TextCompare::Equals(text, "true", StringComparison::OrdinalIgnoreCase)) return true;
        if (TextCompare::Equals(text, "false", StringComparison::OrdinalIgnoreCase)) return false;
        return std::nullopt;
    }
    static bool Accepts(RouteTemplate::Constraint constraint) {
        return constraint == RouteTemplate::Constraint::Bool;
    }
};

template <>
struct RouteValueConverter<double> {
    static std::optional<double> TryConvert(std::string_view text) {
        double number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // from_chars reads "inf" and "nan" without an error, so the finite check is what keeps
        // them out.
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
            return std::nullopt;
        }
        return number;
    }
    static bool Accepts(RouteTemplate::Constraint constraint) {
        return constraint != RouteTemplate::Constraint::None &&
               constraint != RouteTemplate::Constraint::Bool;
    }
};

template <class T>
struct RouteValueConverter<std::optional<T>> {
    // The outer optional reports success and the inner one carries the value, so bad text gives an
    // empty outer optional, not a successful empty value.
    static std::optional<std::optional<T>> TryConvert(std::string_view text) {
        auto value = RouteValueConverter<T>::TryConvert(text);
        if (!value) return std::nullopt;
        return std::optional<T>(std::move(*value));
    }
    static bool Accepts(RouteTemplate::Constraint constraint) {
        return RouteValueConverter<T>::Accepts(constraint);
    }
};

}  // namespace Velmora::Components
