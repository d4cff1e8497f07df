#pragma once

#include <string>
#include <string_view>

#include "components/RenderFragment.h"

namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026 {

// The fixed markup of the event pages' icons, each a fragment built once and shared.
class EventIcons {
public:
    static const Velmora::Components::RenderFragment& Trophy();
    static const Velmora::Components::RenderFragment& Check();
    static const Velmora::Components::RenderFragment& Clock();
    static const Velmora::Components::RenderFragment& Info();
    // A card's icon by its key (trimmed, compared with letter case); the default for others.
    static const Velmora::Components::RenderFragment& Category(std::string_view icon);

    static const std::string& Sparkle();
    static const std::string& Note();
    static const std::string& Arrow();
};

}  // namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026
