#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmora::UI::Shared::Services {

// Cuts text to its first maxUnits UTF-16 units; when the last space (U+0020) of that prefix lies
// beyond minSpaceIndex, the cut moves back to just before that space. Text of at most maxUnits
// units comes back whole.
std::string CutAtWordBoundary(std::string_view text, std::size_t maxUnits,
                              std::size_t minSpaceIndex);

}  // namespace Velmora::UI::Shared::Services
