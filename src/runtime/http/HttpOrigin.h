#pragma once

#include <string_view>

namespace Velmora::Runtime {

// Origins of http addresses: scheme, host and port (the scheme's default when none is given).
class HttpOrigin {
public:
    // Whether `reference` (absolute, or relative to `base`) has the origin of the absolute
    // address `base`. An address that cannot be read counts as another origin.
    static bool AreSame(std::string_view base, std::string_view reference);
};

}  // namespace Velmora::Runtime
