#pragma once

#include <string>
#include <string_view>

namespace Velmora::Host::ErrorReporting {

// Blanks what looks like a credential in a text bound for an error report: JSON web tokens,
// bearer values, and the values of members or parameters named like a password, token, secret
// or key.
class SecretScrubber {
public:
    static constexpr std::string_view Redacted = "[redacted]";

    static std::string Scrub(std::string_view text);
    // Whether a field of this name holds a credential ("password", "refresh_token").
    static bool NamesSecret(std::string_view name);
};

}  // namespace Velmora::Host::ErrorReporting
