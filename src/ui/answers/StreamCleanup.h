#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmora::UI::Shared::Components::Chat {

// The four clean-ups of an answer that is still streaming, and the figure tag. Each clean-up
// matches a fragment that runs to the end of the text (an open citation, an unfinished tag, an
// unclosed workflow block, an open drug mention), so removing its matches only ever shortens
// the text: the cleaned text is a prefix of the text.
class StreamCleanup {
public:
    // The length of the cleaned text: the four passes in order, each on the result of the one
    // before, searching only from `searchFrom` (the caller knows no match starts earlier).
    static std::size_t CleanLength(std::string_view text, std::size_t searchFrom = 0);

    // The whole text with the four passes applied (what CleanLength describes).
    static std::string Clean(std::string_view text);

    // Every figure tag removed.
    static std::string StripFigureTags(std::string_view text);

    // Lower-case names of the elements whose open tag a clean-up removes to the end.
    static bool IsCleanedElementName(std::string_view lowerCaseName);
};

}  // namespace Velmora::UI::Shared::Components::Chat
