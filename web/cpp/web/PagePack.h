#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::Web {

// Reads the pack web/build.mjs writes: for each file "<address path>\0<byte count>\0<bytes>".
// The views point into the pack, which must outlive them (it is compiled into the binary).
class PagePack {
public:
    using File = std::pair<std::string_view, std::string_view>;

    // Throws std::invalid_argument for a pack that is cut short or malformed.
    static std::vector<File> Parse(std::string_view pack);
};

}  // namespace Velmora::Web
