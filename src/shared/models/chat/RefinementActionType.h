#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Shared::Models::Chat {

// The refinement types the server understands, with their labels.
class RefinementActionType {
public:
    static constexpr std::string_view Shorter = "shorter";
    static constexpr std::string_view MoreDetail = "more_detail";
    static constexpr std::string_view Simpler = "simpler";
    static constexpr std::string_view MoreSources = "more_sources";

    // The label of a known type (exact, case-sensitive match); any other type, none included,
    // comes back unchanged.
    static std::optional<std::string> GetLabel(const std::optional<std::string>& type);
};

}  // namespace Velmora::Shared::Models::Chat
