#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Shared::Services {

// A text that cannot be read as a compact JWT (three Base64url parts whose first two are JSON
// objects), or whose expiry claim is not a number.
class MalformedTokenException : public std::runtime_error {
public:
    explicit MalformedTokenException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::Shared::Services
