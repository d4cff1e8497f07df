/*
 * Asks GIO for the proxies of an address and returns the first one that translates into libcurl's
 * form. The two empty-looking results differ: an empty string is a decision to connect directly,
 * nullopt means no usable answer.
 */
#include "host/linux/GioProxyResolver.h"

#include <gio/gio.h>

namespace Velmora::Host::Linux {

std::optional<std::string> GioProxyResolver::ForCurl(std::string_view gioProxy) {
    if (gioProxy == "direct://") return std::string();
    const auto colon = gioProxy.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view scheme = gioProxy.substr(0, colon);
    const std::string_view rest = gioProxy.substr(colon);
    if (scheme == "http" || scheme == "https" || scheme == "socks4" || scheme == "socks4a") {
        return std::string(gioProxy);
    }
    if (scheme == "socks" || scheme == "socks5") return "socks5h" + std::string(rest);
    return std::nullopt;
}

std::optional<std::string> GioProxyResolver::ProxyFor(const std::string& url) {
    GProxyResolver* resolver = g_proxy_resolver_get_default();
    if (resolver == nullptr) return std::nullopt;
    GError* error = nullptr;
    gchar** proxies = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, &error);
    // A failed lookup says nothing (and its message may name the proxy): libcurl decides.
    g_clear_error(&error);
    if (proxies == nullptr) return std::nullopt;
    std::optional<std::string> chosen;
    for (gchar** proxy = proxies; *proxy != nullptr && !chosen; ++proxy) chosen = ForCurl(*proxy);
    g_strfreev(proxies);
    return chosen;
}

}  // namespace Velmora::Host::Linux
