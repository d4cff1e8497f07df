#pragma once

// Internal to velmora_host_linux.
#include <webkit2/webkit2.h>

#include <string>

#include "host/linux/NavigationPolicy.h"

namespace Velmora::Host::Linux {

// What the navigation policies need to know of a navigation decision of WebKit.
struct WebKitNavigation {
    std::string Uri;
    NavigationTarget Target = NavigationTarget::CurrentView;
    NavigationCause Cause;

    // `type` is a navigation or new-window decision.
    static WebKitNavigation Of(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
};

}  // namespace Velmora::Host::Linux
