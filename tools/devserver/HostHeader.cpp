/*
 * Decides whether a Host header names this server by cutting off the port and comparing the rest,
 * ignoring case, with the loopback names and the listen address. An empty host or a malformed port
 * is refused.
 */
#include "devserver/HostHeader.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "runtime/text/TextCompare.h"

namespace Velmora::DevServer {

namespace {

// "name" of "name:port" and "[::1]" of "[::1]:port"; nothing when the port is not a number.
std::string_view WithoutPort(std::string_view host) {
    const auto colon = host.rfind(':');
    // "[::1]:8080" is cut at its last colon to "[::1]". In "[::1]" a bracket follows the last
    // colon, and a bare "::1" has several colons without brackets, so both are returned whole.
    if (colon == std::string_view::npos || host.find(']', colon) != std::string_view::npos ||
        (host.front() != '[' && host.find(':') != colon)) {
        return host;
    }
    const auto port = host.substr(colon + 1);
    if (port.empty() || !std::all_of(port.begin(), port.end(),
                                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return {};
    }
    return host.substr(0, colon);
}

bool EqualsIgnoreCase(std::string_view left, std::string_view right) {
    return Runtime::TextCompare::Equals(left, right, Runtime::StringComparison::OrdinalIgnoreCase);
}

}  // namespace

bool HostHeader::IsAccepted(std::string_view host, std::string_view listenAddress) {
    const auto name = WithoutPort(host);
    if (name.empty()) return false;
    for (const std::string_view accepted :
         {std::string_view("127.0.0.1"), std::string_view("localhost"), std::string_view("[::1]"),
          listenAddress}) {
        if (EqualsIgnoreCase(name, accepted)) return true;
    }
    // An IPv6 listen address may be configured bare, while a Host header carries it in brackets.
    const std::string bracketed = "[" + std::string(listenAddress) + "]";
    return EqualsIgnoreCase(name, bracketed);
}

}  // namespace Velmora::DevServer
