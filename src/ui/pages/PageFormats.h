#pragma once

#include <string_view>

namespace Velmora::Desktop::Components::Pages {

// Formats the pages share.
struct PageFormats {
    // The dates of the agreement and of the announcements, in the current culture's words.
    static constexpr std::string_view Date = "d MMMM y";
};

}  // namespace Velmora::Desktop::Components::Pages
