#pragma once

#include <cstdint>
#include <string>

namespace Velmora::Components {

// What the page tells about one file chosen in a file input; its content is read separately.
struct BrowserFileInfo {
    std::string Name;
    std::int64_t Size = 0;
    std::string ContentType;
    std::int64_t LastModified = 0;  // milliseconds since the Unix epoch
};

}  // namespace Velmora::Components
