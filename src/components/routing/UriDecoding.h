#pragma once

#include <string>
#include <string_view>

namespace Velmora::Components {

// Decoding of the parts of an address the router reads.
class UriDecoding {
public:
    // Replaces %XX escapes by their bytes (and '+' by a space when asked, as in a query).
    // A '%' not followed by two hex digits stays as it is.
    static std::string PercentDecode(std::string_view text, bool plusAsSpace = false);
};

}  // namespace Velmora::Components
