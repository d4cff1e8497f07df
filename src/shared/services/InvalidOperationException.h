#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Shared::Services {

// An operation found its collaborators in a state it cannot work with (for example a token store
// that holds no access token right after storing one).
class InvalidOperationException : public std::runtime_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::Shared::Services
