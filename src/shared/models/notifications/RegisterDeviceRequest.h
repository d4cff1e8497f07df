/*
 * Describes a device to register by its push token and platform, plus optional details that may be
 * left out.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Notifications {

// Registration of a device for push messages.
struct RegisterDeviceRequest {
    // ToggleDeviceEnabledRequest and UnregisterDeviceRequest carry a token under this name too,
    // though the latter allows it to be absent.
    std::string FcmToken;
    std::string Platform;
    std::optional<std::string> AppVersion;
    std::optional<std::string> DeviceModel;
    std::optional<std::string> InstallId;
    std::optional<std::string> Timezone;
    std::optional<std::string> Locale;
};
BOOST_DESCRIBE_STRUCT(RegisterDeviceRequest, (),
                      (FcmToken, Platform, AppVersion, DeviceModel, InstallId, Timezone, Locale))

}  // namespace Velmora::Shared::Models::Notifications
