/*
 * Reports whether a device registration succeeded, when the device was last seen and whether it is
 * active; the flags default to false.
 */
#pragma once

#include <boost/describe/class.hpp>

#include "runtime/text/DateTime.h"

namespace Velmora::Shared::Models::Notifications {

// Answer of a push-device registration.
struct DeviceRegistrationResult {
    bool Success = false;
    Runtime::DateTime LastSeenUtc;
    bool IsActive = false;
};
BOOST_DESCRIBE_STRUCT(DeviceRegistrationResult, (), (Success, LastSeenUtc, IsActive))

}  // namespace Velmora::Shared::Models::Notifications
