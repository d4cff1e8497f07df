#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Host::Linux {

// The parts of an absolute address that the host's policies look at. Scheme and host are
// lower-cased; no decoding is done.
struct UriParts {
    std::string Scheme;
    std::string Host;
    std::optional<int> Port;
    std::string Path;          // from the first '/' after the authority, without query and fragment
    bool HasUserInfo = false;  // "user[:password]@" before the host

    // Nothing for a relative or malformed address.
    static std::optional<UriParts> Parse(std::string_view uri);

    // "scheme://host[:port]" for addresses with an authority.
    std::string Origin() const;
};

}  // namespace Velmora::Host::Linux
