#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Velmora::Host::Linux {

// Reads the control data of a Debian package (.deb) from its bytes, without running or
// unpacking anything of it: the ar archive's control.tar or control.tar.gz member, the control
// file in it, a field of its first paragraph. The package is read as untrusted input: every
// length is checked and the control archive is inflated to a bounded size.
class DebianPackage {
public:
    // The value of `field` (e.g. "Version") in the package's control file; none when the bytes
    // are no package, its control data cannot be read, or the field is missing.
    static std::optional<std::string> ControlField(std::span<const std::uint8_t> package,
                                                   std::string_view field);
};

}  // namespace Velmora::Host::Linux
