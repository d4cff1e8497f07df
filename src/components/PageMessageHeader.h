#pragma once

#include <string_view>

#include <boost/json/object.hpp>

namespace Velmora::Components {

// The kind ("k") and "id" of a page message that cannot be read whole, such as one nested
// deeper than the JSON codec reads: the members of the outermost object that come before the
// point where reading stopped. The page writes both first, so a call whose answer is too deep
// can still be answered with a failure.
class PageMessageHeader {
public:
    // {"k": kind, "id": id} with whichever of the two were read (strings for "k", numbers for
    // "id"); an empty object when the message is no object.
    static boost::json::object Read(std::string_view message);
};

}  // namespace Velmora::Components
