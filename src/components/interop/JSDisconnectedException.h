#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Components {

// A script call could not complete because the page is gone (closed, reloaded, never connected).
class JSDisconnectedException : public std::runtime_error {
public:
    explicit JSDisconnectedException(
        const std::string& message =
            "The page is no longer connected; the script call cannot complete.")
        : std::runtime_error(message) {}
};

}  // namespace Velmora::Components
