#pragma once

#include <type_traits>

namespace Velmora::Runtime {

// Options of a Regex, combined with '|'. Patterns always run in UTF-8 mode with Unicode
// properties: \w, \d, \s, \b and case-insensitive matching know every script.
enum class RegexOptions : unsigned {
    None = 0,
    IgnoreCase = 1u << 0,
    Multiline = 1u << 1,  // ^ and $ match at every line break, not only at the ends
    DotAll = 1u << 2,     // '.' matches a line break too
    Extended = 1u << 3,   // white space and # comments in the pattern are ignored
    Compiled = 1u << 4,   // compiled to machine code once, for patterns applied often
};

constexpr RegexOptions operator|(RegexOptions left, RegexOptions right) {
    using Bits = std::underlying_type_t<RegexOptions>;
    return static_cast<RegexOptions>(static_cast<Bits>(left) | static_cast<Bits>(right));
}

constexpr bool HasOption(RegexOptions options, RegexOptions option) {
    using Bits = std::underlying_type_t<RegexOptions>;
    return (static_cast<Bits>(options) & static_cast<Bits>(option)) != 0;
}

}  // namespace Velmora::Runtime
