#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/text/StringComparison.h"

namespace Velmora::Runtime {

// Culture-independent comparison, search and case mapping of UTF-8 text. Ordinal order is the
// order of UTF-16 code units (a character beyond U+FFFF sorts before U+E000..U+FFFF), so sorting
// agrees with the server and the page script. Positions are byte offsets into the UTF-8 text;
// Utf16::UnitIndex turns them into character positions.
class TextCompare {
public:
    static constexpr std::size_t NotFound = std::string_view::npos;

    static bool Equals(std::string_view left, std::string_view right,
                       StringComparison comparison = StringComparison::Ordinal);

    // Negative, zero or positive as `left` sorts before, with or after `right`.
    static int Compare(std::string_view left, std::string_view right,
                       StringComparison comparison = StringComparison::Ordinal);

    static bool StartsWith(std::string_view text, std::string_view prefix,
                           StringComparison comparison = StringComparison::Ordinal);
    static bool EndsWith(std::string_view text, std::string_view suffix,
                         StringComparison comparison = StringComparison::Ordinal);
    static bool Contains(std::string_view text, std::string_view value,
                         StringComparison comparison = StringComparison::Ordinal);

    // Byte offset of the first match at or after startByte, or NotFound. An empty value is
    // found at startByte.
    static std::size_t IndexOf(std::string_view text, std::string_view value,
                               StringComparison comparison = StringComparison::Ordinal,
                               std::size_t startByte = 0);
    // Byte offset of the last match, or NotFound. An empty value is found at the end.
    static std::size_t LastIndexOf(std::string_view text, std::string_view value,
                                   StringComparison comparison = StringComparison::Ordinal);

    // Replaces every non-overlapping match, scanning from the start. Throws
    // std::invalid_argument for an empty oldValue.
    static std::string Replace(std::string_view text, std::string_view oldValue,
                               std::string_view newValue,
                               StringComparison comparison = StringComparison::Ordinal);

    // Simple, culture-independent case mapping, character by character. Dotless ı, long ſ,
    // dotted İ and the Kelvin sign keep their form, so only ASCII letters map to ASCII letters
    // and an ASCII name never matches a non-ASCII one when case is ignored.
    static std::string ToUpperInvariant(std::string_view text);
    static std::string ToLowerInvariant(std::string_view text);
};

}  // namespace Velmora::Runtime
