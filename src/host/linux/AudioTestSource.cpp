/*
 * Turns an environment variable into a choice of test audio source, which is None unless
 * automation is built in and the value matches exactly.
 */
#include "host/linux/AudioTestSource.h"

#include <cstdlib>
#include <string_view>

#include "host/linux/HostOptions.h"

namespace Velmora::Host::Linux {

AudioTestSource::Kind AudioTestSource::FromEnvironment() {
    return Parse(std::getenv("VELMORA_AUDIO_TEST_SOURCE"), HostOptions::AutomationBuiltIn);
}

AudioTestSource::Kind AudioTestSource::Parse(const char* value, bool automationBuiltIn) {
    // getenv gives null for an unset variable, which string_view must not receive.
    if (!automationBuiltIn || value == nullptr) return Kind::None;
    const std::string_view text(value);
    if (text == "1") return Kind::HostTone;
    if (text == "page") return Kind::PageDevices;
    return Kind::None;
}

}  // namespace Velmora::Host::Linux
