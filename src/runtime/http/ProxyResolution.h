#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Velmora::Runtime {

// Where the desktop says a request should go: the platform layer implements it (GIO's proxy
// resolver on Linux). ProxyFor may block (a proxy auto-configuration script, a D-Bus call), so
// the HTTP handler calls it on the thread pool, never on the UI thread.
class IProxyResolver {
public:
    virtual ~IProxyResolver() = default;
    // libcurl's proxy address for `url` ("http://host:port", "socks5h://host:port", with any
    // credentials the desktop keeps for the proxy), "" for a direct connection, or nullopt when
    // the desktop has no answer (libcurl's own rules apply then).
    virtual std::optional<std::string> ProxyFor(const std::string& url) = 0;
};

// The process's proxy resolver, used by every CurlHttpHandler. Proxy variables in the environment
// (http_proxy, https_proxy, all_proxy and their upper-case forms that libcurl reads) win over it,
// as they win over the desktop's settings for every other program started from that environment.
class ProxyResolution {
public:
    // Set once at start by the host; null (the default) leaves every request to libcurl's rules.
    static void SetResolver(std::shared_ptr<IProxyResolver> resolver);
    static std::shared_ptr<IProxyResolver> Resolver();
    // Whether the environment names a proxy for libcurl.
    static bool EnvironmentNamesAProxy();
};

}  // namespace Velmora::Runtime
