/*
 * Splits the command line into the host's own switch and the arguments to pass on, kept in their
 * order. For example, "velmora --automation x" leaves "velmora" and "x" in Remaining, whether or
 * not the build honours the switch.
 */
#include "host/linux/HostOptions.h"

#include <iostream>
#include <string_view>

namespace Velmora::Host::Linux {

namespace {
constexpr std::string_view kAutomation = "--automation";
}

const bool HostOptions::AutomationBuiltIn = VELMORA_AUTOMATION != 0;

HostOptions HostOptions::Parse(int argc, const char* const* argv) {
    return Parse(argc, argv, AutomationBuiltIn);
}

HostOptions HostOptions::Parse(int argc, const char* const* argv, bool automationBuiltIn) {
    HostOptions options;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // Index 0 is the program path and is kept whatever its text.
        if (i > 0 && argument == kAutomation) {
            options.Automation = automationBuiltIn;
            if (!automationBuiltIn) {
                std::cerr << "velmora: this build cannot be driven by automation; " << kAutomation
                          << " is ignored" << std::endl;
            }
        } else {
            options.Remaining.emplace_back(argument);
        }
    }
    return options;
}

}  // namespace Velmora::Host::Linux
