/*
 * Turns a refinement type into display text by a linear search of a small compile-time table.
 */
#include "shared/models/chat/RefinementActionType.h"

#include <array>
#include <utility>

namespace Velmora::Shared::Models::Chat {

std::optional<std::string> RefinementActionType::GetLabel(const std::optional<std::string>& type) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> labels{{
        {Shorter, "Make it shorter"},
        {MoreDetail, "Add more detail"},
        {Simpler, "Explain more simply"},
        {MoreSources, "Show more sources"},
    }};
    // Leaves before the loop, which dereferences the optional.
    if (!type) return type;
    for (const auto& [known, label] : labels) {
        if (*type == known) return std::string(label);
    }
    // For example, "shorter" gives "Make it shorter", while "Shorter" matches no row and stays
    // "Shorter".
    return type;
}

}  // namespace Velmora::Shared::Models::Chat
