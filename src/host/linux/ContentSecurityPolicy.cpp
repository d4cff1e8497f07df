#include "host/linux/ContentSecurityPolicy.h"

#include <stdexcept>

#include "host/linux/UriParts.h"

namespace Velmora::Host::Linux {

std::string ContentSecurityPolicy::ForApiBaseAddress(std::string_view apiBaseAddress) {
    const auto parts = UriParts::Parse(apiBaseAddress);
    if (!parts || (parts->Scheme != "http" && parts->Scheme != "https") || parts->Host.empty()) {
        throw std::invalid_argument("the API base address must be an absolute http(s) address: " +
                                    std::string(apiBaseAddress));
    }
    const std::string api = parts->Origin();
    // base-uri 'self': the host page's <base href="/"> makes the app's root the base of every
    // in-app link, whatever route the page was loaded at.
    // Components set style attributes (widths, positions), hence inline style attributes only;
    // style elements and sheets still come from the app alone.
    return "default-src 'none'; "
           "script-src 'self'; "
           "style-src 'self'; style-src-attr 'unsafe-inline'; "
           "font-src 'self'; "
           "img-src 'self' data: blob: https: " +
           api +
           "; "
           "media-src 'self' blob: data:; "
           "connect-src 'self' " +
           api +
           "; "
           "worker-src 'self' blob:; "
           "frame-src 'self'; "
           "manifest-src 'self'; "
           "object-src 'none'; "
           "base-uri 'self'; "
           "form-action 'none'";
}

}  // namespace Velmora::Host::Linux
