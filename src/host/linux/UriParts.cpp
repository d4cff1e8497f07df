#include "host/linux/UriParts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Velmora::Host::Linux {

namespace {

std::string Lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool IsSchemeText(std::string_view scheme) {
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front()))) return false;
    return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

std::optional<UriParts> UriParts::Parse(std::string_view uri) {
    const auto colon = uri.find(':');
    if (colon == std::string_view::npos || !IsSchemeText(uri.substr(0, colon))) {
        return std::nullopt;
    }
    UriParts parts;
    parts.Scheme = Lower(uri.substr(0, colon));
    std::string_view rest = uri.substr(colon + 1);
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    if (rest.substr(0, 2) != "//") {
        parts.Path = std::string(rest);
        return parts;
    }
    rest.remove_prefix(2);
    const auto pathStart = rest.find('/');
    std::string_view authority = rest.substr(0, pathStart);
    parts.Path = pathStart == std::string_view::npos ? "/" : std::string(rest.substr(pathStart));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
        parts.HasUserInfo = true;
    }
    const auto bracket = authority.rfind(']');
    const auto portColon = authority.rfind(':');
    if (portColon != std::string_view::npos &&
        (bracket == std::string_view::npos || portColon > bracket)) {
        const auto portText = authority.substr(portColon + 1);
        int port = 0;
        auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc() || end != portText.data() + portText.size() || port < 0 ||
            port > 65535) {
            return std::nullopt;
        }
        parts.Port = port;
        authority = authority.substr(0, portColon);
    }
    if (authority.empty()) return std::nullopt;
    parts.Host = Lower(authority);
    return parts;
}

std::string UriParts::Origin() const {
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about `Scheme + "://" + Host`.
    std::string origin;
    origin.reserve(Scheme.size() + Host.size() + 9);
    origin.append(Scheme).append("://").append(Host);
    if (Port) origin.append(":").append(std::to_string(*Port));
    return origin;
}

}  // namespace Velmora::Host::Linux
