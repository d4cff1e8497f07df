#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Shared::Utilities {

// A cipher operation failed: an unusable key, a damaged blob, or a padding check that did not
// pass (which is what a wrong key usually causes).
class CryptographicException : public std::runtime_error {
public:
    explicit CryptographicException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::Shared::Utilities
