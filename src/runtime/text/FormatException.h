#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Runtime {

// Thrown when text does not have the format a parser requires (Base64, ISO 8601 date-times).
class FormatException : public std::runtime_error {
public:
    explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::Runtime
