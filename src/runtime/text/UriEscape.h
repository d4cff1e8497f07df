#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::Runtime {

// Percent-encoding of UTF-8 text for addresses and form bodies.
class UriEscape {
public:
    // RFC 3986 data escaping: every byte except the unreserved characters (letters, digits,
    // '-', '.', '_', '~') becomes %XX. Used for a path segment and for a query value alike, so
    // '/', '?', '&', '#', '+' and spaces inside a value never change the address's structure.
    static std::string EscapeDataString(std::string_view text);

    // application/x-www-form-urlencoded: as EscapeDataString, with a space written as '+'.
    static std::string FormUrlEncode(std::string_view text);
    // "name=value&name=value" with both parts form-url-encoded, in the order given.
    static std::string FormUrlEncode(
        const std::vector<std::pair<std::string, std::string>>& fields);
};

}  // namespace Velmora::Runtime
