#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Runtime {

// A configuration source that cannot be read, or a section that does not fit the type it is
// bound to.
class ConfigurationException : public std::runtime_error {
public:
    explicit ConfigurationException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::Runtime
