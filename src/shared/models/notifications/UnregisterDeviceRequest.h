#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Notifications {

// Removal of a device from push messages.
struct UnregisterDeviceRequest {
    std::optional<std::string> FcmToken;
};
BOOST_DESCRIBE_STRUCT(UnregisterDeviceRequest, (), (FcmToken))

}  // namespace Velmora::Shared::Models::Notifications
