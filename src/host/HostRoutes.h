#pragma once

#include <string>
#include <string_view>

#include "web/Names.h"

namespace Velmora::Host {

// The in-app routes the host itself compares addresses with.
class HostRoutes {
public:
    static constexpr std::string_view Login = Names::Routes::Login;
    // The page of the required agreements a signed-in member must accept before anything else.
    static constexpr std::string_view Agreement = Names::Routes::Agreement;
    // The first segment of the pages open to everybody, signed in or not.
    static constexpr std::string_view Public = Names::Routes::Public;
    // The start page (the chat).
    static constexpr std::string_view Start = "/";

    // The first path segment of a base-relative address ("Login/?returnUrl=x" → "Login"):
    // leading '/' skipped, query and fragment cut off.
    static std::string_view FirstSegment(std::string_view baseRelativePath);

    // Whether the address's first path segment is `route`, ignoring ASCII case. A route only
    // matches as a whole segment: "login-help" and "help/login" are not the login route.
    static bool IsRoute(std::string_view baseRelativePath, std::string_view route);
};

}  // namespace Velmora::Host
