#pragma once

#include <string>
#include <vector>

namespace Velmora::Host::Linux {

// The host's own command-line options; everything else is passed on untouched.
struct HostOptions {
    // --automation: the window can be driven by WebKitWebDriver.
    bool Automation = false;
    // The arguments that are not the host's, the program path first.
    std::vector<std::string> Remaining;

    static HostOptions Parse(int argc, const char* const* argv);
};

}  // namespace Velmora::Host::Linux
