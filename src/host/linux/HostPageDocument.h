#pragma once

#include <string>
#include <string_view>

namespace Velmora::Host::Linux {

// The host page as it is served: the bundled document with attributes the host sets before the
// page loads (the display theme on the root element, so that the first paint has it).
class HostPageDocument {
public:
    // `html` with `name="value"` first in its root element's start tag (the value escaped for an
    // attribute), so that it wins over one the document carries; unchanged without a root tag.
    static std::string WithRootAttribute(std::string_view html, std::string_view name,
                                         std::string_view value);
};

}  // namespace Velmora::Host::Linux
