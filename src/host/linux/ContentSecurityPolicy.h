#pragma once

#include <string>
#include <string_view>

namespace Velmora::Host::Linux {

// The content-security policy sent with every document of the app: scripts, styles and fonts
// only from the app; connections only to the app and the API origin; no plugins, no foreign
// frames, no inline or evaluated script.
class ContentSecurityPolicy {
public:
    // `apiBaseAddress` is an absolute http or https address; throws std::invalid_argument
    // otherwise.
    static std::string ForApiBaseAddress(std::string_view apiBaseAddress);
};

}  // namespace Velmora::Host::Linux
