#pragma once

#include <string_view>

#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages {

// The fixed, not localized, document titles of the thin routed pages.
class PageTitles {
public:
    // The start page carries the application's name, as the window does.
    static constexpr std::string_view Home = Velmora::Names::Application::Name;
    static constexpr std::string_view Resources = "Resources | Velmora";
    static constexpr std::string_view Contribute = "Contribute - Velmora";
    static constexpr std::string_view Progress = "My progress - Velmora";
    // The event page and its contest entry share one title.
    static constexpr std::string_view AnnualMeeting = "Annual meeting - Velmora";
};

}  // namespace Velmora::Desktop::Components::Pages
