#pragma once

#include <optional>
#include <string>

namespace Velmora::UI::Shared::Services {

// Shortens a citation quote to the search phrase the viewer route carries: at most MaxUnits
// UTF-16 units, cut at the last space when that space lies far enough in to keep a useful phrase.
// Only U+0020 counts as a space and nothing is trimmed; callers trim the quote first.
class CitationSearchPhrase {
public:
    static constexpr std::size_t MaxUnits = 200;
    // A last space at or before this index would leave too short a phrase; the hard cut is kept.
    static constexpr std::size_t MinWordBoundaryIndex = 50;

    static std::string Cap(const std::string& text);
    static std::optional<std::string> Cap(const std::optional<std::string>& text);
};

}  // namespace Velmora::UI::Shared::Services
