#pragma once

#include <string_view>

namespace Velmora::UI::Shared::Services {

// Return addresses come from storage and from other pages; the app follows one only when it is
// a route inside the app ("/contest", "settings?tab=2"), never an address elsewhere
// ("https://…", "//host/…", "javascript:…"). Callers send everything else to the start page.
class InAppReturnRoute {
public:
    static bool IsInAppRoute(std::string_view address);
};

}  // namespace Velmora::UI::Shared::Services
