#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "shared/models/chat/RefinementActionType.h"

namespace Velmora::UI::Shared::Components::Chat {

// The icons of the four refinements, in one order for the texts a refinement message carries and
// for the refinement types the server offers: the n-th text and the n-th type share the n-th icon.
class RefinementIcons {
public:
    static constexpr std::array<std::string_view, 4> Texts{
        "Make it shorter", "Explain in more detail", "Simplify the language",
        "Add more references"};
    static constexpr std::array<std::string_view, 4> Types{
        Velmora::Shared::Models::Chat::RefinementActionType::Shorter,
        Velmora::Shared::Models::Chat::RefinementActionType::MoreDetail,
        Velmora::Shared::Models::Chat::RefinementActionType::Simpler,
        Velmora::Shared::Models::Chat::RefinementActionType::MoreSources};
    static constexpr std::array<std::string_view, 4> Icons{"✂️", "🔍", "💬", "📚"};
    static constexpr std::string_view DefaultIcon = "✨";

    // The icon at the position of `value` in `names` (exact match); the default icon otherwise.
    static std::string IconOf(const std::array<std::string_view, 4>& names,
                              const std::optional<std::string>& value) {
        if (value)
            for (std::size_t i = 0; i < names.size(); ++i)
                if (*value == names[i]) return std::string(Icons[i]);
        return std::string(DefaultIcon);
    }
};

}  // namespace Velmora::UI::Shared::Components::Chat
