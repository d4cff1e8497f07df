#pragma once

#include <string>
#include <string_view>

namespace Velmora::Runtime {

// Removal of leading and trailing characters: white space (the Unicode White_Space characters)
// or every character of a given set, the set written as UTF-8 text ("\"'“” " trims quotes and
// spaces).
class TextTrim {
public:
    static std::string Trim(std::string_view text);
    static std::string TrimStart(std::string_view text);
    static std::string TrimEnd(std::string_view text);

    static std::string Trim(std::string_view text, std::string_view characters);
    static std::string TrimStart(std::string_view text, std::string_view characters);
    static std::string TrimEnd(std::string_view text, std::string_view characters);

    static bool IsWhiteSpace(char32_t codePoint) noexcept;
    // True for empty text and for text made only of white space.
    static bool IsNullOrWhiteSpace(std::string_view text) noexcept;
};

}  // namespace Velmora::Runtime
