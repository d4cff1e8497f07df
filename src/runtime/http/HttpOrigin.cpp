/*
 * Decides whether two addresses share scheme, host and port. The reference is first resolved
 * against the base, so "/x" takes on the base's origin while "//other/x" brings its own host. Both
 * are then reduced to a lower-cased scheme and host plus a port, and compared member by member.
 */
#include "runtime/http/HttpOrigin.h"

#include <boost/url.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace Velmora::Runtime {

namespace {

struct Origin {
    std::string Scheme;
    std::string Host;
    std::uint16_t Port = 0;

    bool operator==(const Origin&) const = default;
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::uint16_t DefaultPort(std::string_view scheme) {
    return scheme == "https" ? 443 : scheme == "http" ? 80 : 0;
}

std::optional<Origin> OriginOf(const boost::urls::url_view& url) {
    if (!url.has_scheme() || !url.has_authority()) return std::nullopt;
    Origin origin;
    origin.Scheme = Lower(url.scheme());
    origin.Host = Lower(url.encoded_host().decode());
    // An https address without a port and one with :443 both get 443 and match.
    origin.Port = url.has_port() ? url.port_number() : DefaultPort(origin.Scheme);
    return origin;
}

}  // namespace

bool HttpOrigin::AreSame(std::string_view base, std::string_view reference) {
    // This grammar admits no fragment, so a base with a "#" part fails to parse and the answer is
    // false.
    const auto from = boost::urls::parse_absolute_uri(base);
    const auto to = boost::urls::parse_uri_reference(reference);
    if (!from || !to) return false;
    boost::urls::url target;
    if (!boost::urls::resolve(*from, *to, target)) return false;
    const auto fromOrigin = OriginOf(*from);
    const auto toOrigin = OriginOf(target);
    return fromOrigin && toOrigin && *fromOrigin == *toOrigin;
}

}  // namespace Velmora::Runtime
