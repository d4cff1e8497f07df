/*
 * Builds the header list for an answer of the app's scheme and narrows the declared type of binary
 * data to a fixed list of display types.
 */
#include "host/linux/AppResponseHeaders.h"

#include <algorithm>

#include "runtime/text/TextCompare.h"

namespace Velmora::Host::Linux {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";

// Media WebKit only decodes; SVG is left out on purpose (it is a document that can run script).
constexpr std::string_view kDisplayOnlyTypes[] = {
    "image/png",    "image/jpeg", "image/gif", "image/webp", "image/avif", "image/bmp",
    "image/x-icon", "audio/mpeg", "audio/mp4", "audio/ogg",  "audio/wav",  "audio/webm",
    "audio/aac",    "audio/flac", "video/mp4", "video/webm", "video/ogg",
};

// "image/png" of "image/png; name=x".
std::string_view MediaTypeOf(std::string_view contentType) {
    // Without a semicolon find gives npos, and substr then keeps the whole text.
    contentType = contentType.substr(0, contentType.find(';'));
    const auto first = contentType.find_first_not_of(" \t");
    // A blank type becomes an empty view, which equals no entry of the list and so ends as
    // application/octet-stream.
    if (first == std::string_view::npos) return {};
    return contentType.substr(first, contentType.find_last_not_of(" \t") - first + 1);
}

}  // namespace

AppResponseHeaders::Headers AppResponseHeaders::For(std::string_view contentType,
                                                    std::string_view contentSecurityPolicy) {
    return {
        {"Content-Type", std::string(contentType)},
        {"Content-Security-Policy", std::string(contentSecurityPolicy)},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-store"},
    };
}

std::string_view AppResponseHeaders::BinaryDataType(std::string_view declaredType) {
    const auto mediaType = MediaTypeOf(declaredType);
    const auto found = std::find_if(
        std::begin(kDisplayOnlyTypes), std::end(kDisplayOnlyTypes), [&](std::string_view known) {
            return Runtime::TextCompare::Equals(known, mediaType,
                                                Runtime::StringComparison::OrdinalIgnoreCase);
        });
    // Returns the list's own spelling, not the caller's text: "Image/PNG; name=x" gives
    // "image/png". The view points at static storage, so it stays valid after declaredType is
    // gone.
    return found != std::end(kDisplayOnlyTypes) ? *found : kOctetStream;
}

}  // namespace Velmora::Host::Linux
