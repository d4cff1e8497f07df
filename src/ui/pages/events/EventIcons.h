#pragma once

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

    static constexpr std::string_view Sparkle =
        R"(<span class="event-icon" aria-hidden="true">✨</span>)";
    static constexpr std::string_view Note =
        R"(<span class="event-icon" aria-hidden="true">ℹ️</span>)";
    static constexpr std::string_view Arrow =
        R"(<span class="event-arrow" aria-hidden="true">→</span>)";
};

}  // namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026
