#include "host/linux/HostOptions.h"

#include <string_view>

namespace Velmora::Host::Linux {

namespace {
constexpr std::string_view kAutomation = "--automation";
}

HostOptions HostOptions::Parse(int argc, const char* const* argv) {
    HostOptions options;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (i > 0 && argument == kAutomation) {
            options.Automation = true;
        } else {
            options.Remaining.emplace_back(argument);
        }
    }
    return options;
}

}  // namespace Velmora::Host::Linux
