#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Velmora::Components {

// A chosen file is larger than the reader allows.
class FileSizeLimitException : public std::runtime_error {
public:
    FileSizeLimitException(std::int64_t size, std::int64_t maximum)
        : std::runtime_error("The file has " + std::to_string(size) +
                             " bytes, more than the maximum of " + std::to_string(maximum) +
                             " bytes") {}
};

}  // namespace Velmora::Components
