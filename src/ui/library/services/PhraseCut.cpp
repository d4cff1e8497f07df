/*
 * Shortens text to a limit counted in UTF-16 units, preferring to end it after a whole word.
 */
#include "ui/library/services/PhraseCut.h"

#include "runtime/text/Utf16.h"

namespace Velmora::UI::Shared::Services {

std::string CutAtWordBoundary(std::string_view text, std::size_t maxUnits,
                              std::size_t minSpaceIndex) {
    if (Runtime::Utf16::Length(text) <= maxUnits) return std::string(text);
    std::string prefix = Runtime::Utf16::Truncate(text, maxUnits);
    const std::size_t space = prefix.rfind(' ');
    if (space == std::string::npos) return prefix;
    const std::size_t spaceIndex = Runtime::Utf16::UnitIndex(prefix, space);
    // With limits 8 and 3, "hello world" becomes "hello wo"; its space at 5 exceeds 3, leaving
    // "hello".
    if (spaceIndex <= minSpaceIndex) return prefix;
    prefix.resize(space);
    return prefix;
}

}  // namespace Velmora::UI::Shared::Services
