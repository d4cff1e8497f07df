#pragma once

namespace Velmora::Components {

// When a NavLink counts as active: the current address starts with its address (a whole path
// segment at a time), or equals it. Query and fragment of the current address are ignored.
enum class NavLinkMatch { Prefix, All };

}  // namespace Velmora::Components
