#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Host::Linux {

// The content-security policy sent with every document of the app: scripts, styles and fonts
// only from the app; connections only to the app and the API origin; images only from the app,
// data: and blob: addresses and the origins that serve the client's images; no plugins, no
// foreign frames, no inline or evaluated script, no inline styles (styles set through the CSSOM
// are not governed by the policy).
class ContentSecurityPolicy {
public:
    // `apiBaseAddress` is an absolute http or https address; so is each of `imageOrigins`, of
    // which only the origin counts (none: the API origin serves the images). Throws
    // std::invalid_argument otherwise.
    static std::string ForApiBaseAddress(std::string_view apiBaseAddress,
                                         const std::vector<std::string>& imageOrigins = {});
};

}  // namespace Velmora::Host::Linux
