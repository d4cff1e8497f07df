#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Notifications {

// Switches push messages of a device on or off.
struct ToggleDeviceEnabledRequest {
    std::string FcmToken;
    bool Enabled = false;
};
BOOST_DESCRIBE_STRUCT(ToggleDeviceEnabledRequest, (), (FcmToken, Enabled))

}  // namespace Velmora::Shared::Models::Notifications
