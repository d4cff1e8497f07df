#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Identity {

using Models::DateTime;

// A device that a member registered for push messages. It starts active and enabled (the columns
// have no database default) with empty member, token and platform texts.
struct UserDeviceToken {
    std::int32_t Id = 0;
    std::optional<std::string> AspNetUserId = "";
    std::optional<std::string> FcmToken = "";
    std::optional<std::string> Platform = "";
    std::optional<std::string> AppVersion;
    std::optional<std::string> DeviceModel;
    std::optional<std::string> InstallId;
    std::optional<std::string> Timezone;
    std::optional<std::string> Locale;
    bool IsActive = true;
    bool IsEnabled = true;
    DateTime CreatedUtc;
    DateTime LastSeenUtc;
    std::optional<std::string> DisabledReason;
};

BOOST_DESCRIBE_STRUCT(UserDeviceToken, (),
                      (Id, AspNetUserId, FcmToken, Platform, AppVersion, DeviceModel, InstallId,
                       Timezone, Locale, IsActive, IsEnabled, CreatedUtc, LastSeenUtc,
                       DisabledReason))

}  // namespace Velmora::ServerModel::Identity
