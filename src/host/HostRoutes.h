#pragma once

#include <string>
#include <string_view>

#include "web/Names.h"

namespace Velmora::Host {

// The in-app routes the host itself compares addresses with.
class HostRoutes {
public:
    static constexpr std::string_view Login = Names::Routes::Login;

    // The first path segment of a base-relative address ("Login/?returnUrl=x" → "Login"):
    // leading '/' skipped, query and fragment cut off.
    static std::string_view FirstSegment(std::string_view baseRelativePath);

    // Whether the address's first path segment is `route`, ignoring ASCII case. A route only
    // matches as a whole segment: "login-help" and "help/login" are not the login route.
    static bool IsRoute(std::string_view baseRelativePath, std::string_view route);
};

}  // namespace Velmora::Host
