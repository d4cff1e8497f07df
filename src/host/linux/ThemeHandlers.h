#pragma once

#include <memory>

#include "host/linux/DisplayTheme.h"
#include "host/linux/WebBridge.h"

namespace Velmora::Host::Linux {

// The bridge handlers behind the page's theme functions: read the kept theme (a string or null),
// apply one (kept in the preferences file; only the three themes), and adopt the theme the page
// kept in its web storage before the host kept it (answered with the theme kept afterwards).
class ThemeHandlers {
public:
    static void Add(WebBridge& bridge, std::shared_ptr<DisplayTheme> theme);
};

}  // namespace Velmora::Host::Linux
