// A downloaded update package: the control data's Version read from the package's bytes, and
// the version ordering it is compared with. Whatever the bytes, a version read is one non-empty
// line, equal to itself, and ordered against another version the same way both ways round.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "host/linux/DebianPackage.h"
#include "host/linux/DebianVersion.h"

using Velmora::Host::Linux::DebianPackage;
using Velmora::Host::Linux::DebianVersion;

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto version = DebianPackage::ControlField(std::span(data, size), "Version");
    if (!version) return 0;
    if (version->empty() || version->find('\n') != std::string::npos) std::abort();
    if (DebianVersion::Compare(*version, *version) != 0) std::abort();
    for (const char* other : {"1.0.0", "1:0", "9.9.0.412~rc1-2", ""}) {
        if (Sign(DebianVersion::Compare(*version, other)) !=
            -Sign(DebianVersion::Compare(other, *version))) {
            std::abort();
        }
    }
    return 0;
}
