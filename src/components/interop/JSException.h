#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Components {

// A script call failed in the page: the script threw, the function does not exist, or a value
// could not cross. what() is the script's own message.
class JSException : public std::runtime_error {
public:
    explicit JSException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Velmora::Components
