#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Shared::Services {

// Nobody is signed in, or the session could not be renewed: no access token can be had.
class UnauthorizedAccessException : public std::runtime_error {
public:
    explicit UnauthorizedAccessException(const std::string& message)
        : std::runtime_error(message) {}
};

}  // namespace Velmora::Shared::Services
