#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmora::Runtime {

// Lengths and positions of UTF-8 text counted in UTF-16 code units, the unit in which the
// server, the page script and the user-facing limits count characters: 答 is one unit, an emoji
// outside the Basic Multilingual Plane is two. A position that falls between the two units of a
// surrogate pair moves back to the start of the pair, so no operation here ever splits one.
// A malformed UTF-8 byte counts as one unit.
class Utf16 {
public:
    static constexpr std::size_t ToEnd = static_cast<std::size_t>(-1);

    static std::size_t Length(std::string_view text) noexcept;

    // Byte offset of the unit index; throws std::out_of_range when the index exceeds Length().
    static std::size_t ByteOffset(std::string_view text, std::size_t unitIndex);

    // Units before the byte offset (a mid-sequence offset counts the whole code point before it
    // only when it is complete); throws std::out_of_range when the offset exceeds text.size().
    static std::size_t UnitIndex(std::string_view text, std::size_t byteOffset);

    // The units [startUnit, startUnit + unitCount); throws std::out_of_range when the range
    // does not lie inside the text.
    static std::string Substring(std::string_view text, std::size_t startUnit,
                                 std::size_t unitCount = ToEnd);

    // The longest prefix of at most maxUnits units; one unit shorter when the cut would fall
    // inside a surrogate pair.
    static std::string Truncate(std::string_view text, std::size_t maxUnits);

    static std::size_t UnitsOf(char32_t codePoint) noexcept { return codePoint > 0xFFFF ? 2 : 1; }
};

}  // namespace Velmora::Runtime
