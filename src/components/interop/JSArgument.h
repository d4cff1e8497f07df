/*
 * Chooses at compile time how an argument becomes JSON: character arrays, C strings, string_view
 * and nullptr are handled here, and other types go through JsonSerializer.
 */
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include <boost/json/value.hpp>

#include "runtime/json/JsonSerializer.h"

namespace Velmora::Components {

// Writes one script-call argument as JSON with the web defaults; literal texts and nullptr are
// taken as they are.
struct JSArgument {
    template <class A>
    static boost::json::value ToJson(const A& argument) {
        using Type = std::remove_cvref_t<A>;
        // The literal "ab" has type char[3]; building the string_view stops at the terminator and
        // gives two characters. An array passed here must therefore be null-terminated.
        if constexpr (std::is_array_v<Type> &&
                      std::is_same_v<std::remove_cv_t<std::remove_extent_t<Type>>, char>) {
            return boost::json::value(std::string_view(argument));
        } else if constexpr (std::is_same_v<Type, const char*> || std::is_same_v<Type, char*>) {
            // Checked first, because a string_view must not be built from a null pointer.
            if (argument == nullptr) return boost::json::value(nullptr);
            return boost::json::value(std::string_view(argument));
        } else if constexpr (std::is_same_v<Type, std::string_view>) {
            return boost::json::value(argument);
        } else if constexpr (std::is_same_v<Type, std::nullptr_t>) {
            return boost::json::value(nullptr);
        } else {
            return Runtime::JsonSerializer::ToValue(argument, Runtime::JsonOptions::Web());
        }
    }
};

}  // namespace Velmora::Components
