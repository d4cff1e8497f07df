#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Shared::Utilities {

// Compressed data that is not a well-formed gzip stream.
class InvalidDataException : public std::runtime_error {
public:
    explicit InvalidDataException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::Shared::Utilities
