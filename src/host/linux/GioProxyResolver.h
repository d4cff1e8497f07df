#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/http/ProxyResolution.h"

namespace Velmora::Host::Linux {

// The desktop's proxy for an address, as GIO's default proxy resolver gives it to every GIO
// program (the desktop's proxy settings, manual or by a configuration script, through the
// resolver module of the session). Blocking; safe from any thread.
class GioProxyResolver final : public Runtime::IProxyResolver {
public:
    std::optional<std::string> ProxyFor(const std::string& url) override;

    // libcurl's form of one GIO proxy address: "direct://" is "", "socks://" and "socks5://"
    // resolve names at the proxy ("socks5h://"), http, https, socks4 and socks4a stay; nullopt
    // for a kind libcurl cannot use.
    static std::optional<std::string> ForCurl(std::string_view gioProxy);
};

}  // namespace Velmora::Host::Linux
