#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmora::DevServer {

// Builds a small, valid Debian package (an ar archive holding debian-binary, control.tar.gz
// with the control file, and an empty data.tar.gz) whose control data names the given version.
// A trailing member of local use (`_`-named, which dpkg skips) pads it to `size` bytes when the
// package is smaller (an archive's size is even: an odd size ends one byte longer).
class SamplePackage {
public:
    static std::string Build(std::string_view version, std::size_t size);
};

}  // namespace Velmora::DevServer
