#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Runtime {

// Thrown when a match needs more work than the regex's time-out allows (or than the engine's
// own resource limits allow, for a regex without a time-out). It is never reported as "no
// match", so a pathological input cannot pass for one that simply does not match.
class RegexMatchTimeoutException : public std::runtime_error {
public:
    explicit RegexMatchTimeoutException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::Runtime
