#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Velmora::Runtime {

// Thrown when a pattern does not compile; carries the byte offset of the error in the pattern.
class RegexParseException : public std::invalid_argument {
public:
    RegexParseException(const std::string& message, std::size_t offset)
        : std::invalid_argument(message), offset_(offset) {}

    std::size_t Offset() const noexcept { return offset_; }

private:
    std::size_t offset_;
};

}  // namespace Velmora::Runtime
