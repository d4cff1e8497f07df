#include "host/linux/ContentSecurityPolicy.h"

#include <algorithm>
#include <stdexcept>

#include "host/linux/UriParts.h"

namespace Velmora::Host::Linux {

namespace {

std::string OriginOf(std::string_view address, std::string_view what) {
    const auto parts = UriParts::Parse(address);
    if (!parts || (parts->Scheme != "http" && parts->Scheme != "https") || parts->Host.empty()) {
        throw std::invalid_argument(
            std::string(what) + " must be an absolute http(s) address: " + std::string(address));
    }
    return parts->Origin();
}

}  // namespace

std::string ContentSecurityPolicy::ForApiBaseAddress(std::string_view apiBaseAddress,
                                                     const std::vector<std::string>& imageOrigins) {
    const std::string api = OriginOf(apiBaseAddress, "the API base address");
    std::vector<std::string> images;
    for (const auto& address : imageOrigins) {
        std::string origin = OriginOf(address, "an image origin");
        if (std::find(images.begin(), images.end(), origin) == images.end()) {
            images.push_back(std::move(origin));
        }
    }
    if (images.empty()) images.push_back(api);
    std::string imageSources;
    for (const auto& origin : images) imageSources += " " + origin;
    // base-uri 'self': the host page's <base href="/"> makes the app's root the base of every
    // in-app link, whatever route the page was loaded at.
    // No inline styles: components' style attributes reach the page through the CSSOM, which the
    // policy does not govern; style elements and sheets come from the app alone.
    return "default-src 'none'; "
           "script-src 'self'; "
           "style-src 'self'; "
           "font-src 'self'; "
           "img-src 'self' data: blob:" +
           imageSources +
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
