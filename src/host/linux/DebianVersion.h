#pragma once

#include <string_view>

namespace Velmora::Host::Linux {

// Debian package versions ([epoch:]upstream[-revision]) ordered as dpkg orders them: the epoch
// as a number, then upstream and revision part by part, runs of digits as numbers, '~' before
// everything (even the end), letters before other characters.
class DebianVersion {
public:
    // Negative, zero or positive as `a` is older than, the same as, or newer than `b`.
    static int Compare(std::string_view a, std::string_view b);
};

}  // namespace Velmora::Host::Linux
