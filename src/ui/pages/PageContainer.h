#pragma once

#include <string_view>

namespace Velmora::Desktop::Components::Pages {

// The class of the one container element a thin page puts its component in.
class PageContainer {
public:
    static constexpr std::string_view PageClass = "velmora-page";
};

}  // namespace Velmora::Desktop::Components::Pages
