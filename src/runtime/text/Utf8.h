#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmora::Runtime {

// Decoding and encoding of single code points in UTF-8 text. Malformed input never fails: each
// byte that does not start a well-formed sequence decodes on its own as U+FFFD.
class Utf8 {
public:
    static constexpr char32_t ReplacementCharacter = U'\uFFFD';

    // Decodes the code point that starts at `position` and moves `position` past it.
    // Requires position < text.size().
    static char32_t DecodeNext(std::string_view text, std::size_t& position) noexcept;

    // Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF append U+FFFD.
    static void Append(std::string& target, char32_t codePoint);

    static bool IsValid(std::string_view text) noexcept;
    // The text with every malformed byte replaced by U+FFFD.
    static std::string ReplaceInvalid(std::string_view text);

    static bool IsContinuationByte(char byte) noexcept {
        return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    }
};

}  // namespace Velmora::Runtime
