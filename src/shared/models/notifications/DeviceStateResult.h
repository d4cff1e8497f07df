#pragma once

#include <boost/describe/class.hpp>

namespace Velmora::Shared::Models::Notifications {

// Push state of this device.
struct DeviceStateResult {
    bool Registered = false;
    bool IsActive = false;
    bool IsEnabled = false;
};
BOOST_DESCRIBE_STRUCT(DeviceStateResult, (), (Registered, IsActive, IsEnabled))

}  // namespace Velmora::Shared::Models::Notifications
