#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::Host::Linux {

// The HTTP headers of every answer of the app's scheme: its content type, the content-security
// policy (also on data and error answers, which a navigation could show as a document), no
// sniffing and no caching.
class AppResponseHeaders {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    static Headers For(std::string_view contentType, std::string_view contentSecurityPolicy);

    // The type binary data handed to the page is served with: the declared type when it is one
    // the page can only display (images, audio, video), else application/octet-stream, so that
    // data never runs as a document or script of the app.
    static std::string_view BinaryDataType(std::string_view declaredType);
};

}  // namespace Velmora::Host::Linux
