#pragma once

#include <string>
#include <vector>

namespace Velmora::Host::Linux {

// The host's own command-line options; everything else is passed on untouched.
struct HostOptions {
    // --automation: the window can be driven by WebKitWebDriver. Only builds with tests have
    // automation built in (CMake option VELMORA_AUTOMATION); the others ignore the option.
    bool Automation = false;
    // The arguments that are not the host's, the program path first.
    std::vector<std::string> Remaining;

    static const bool AutomationBuiltIn;

    static HostOptions Parse(int argc, const char* const* argv);
    static HostOptions Parse(int argc, const char* const* argv, bool automationBuiltIn);
};

}  // namespace Velmora::Host::Linux
