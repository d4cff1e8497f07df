#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Host::Linux {

// The microphone cannot be used: no capture device is there to record from.
class MicrophoneAccessException : public std::runtime_error {
public:
    explicit MicrophoneAccessException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::Host::Linux
