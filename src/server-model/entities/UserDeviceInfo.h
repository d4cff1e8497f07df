/*
 * Keeps what a device reports about its hardware, system and app, linked to the member who uses
 * it.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;

// A device from which a member uses the service.
struct UserDeviceInfo {
    std::int32_t UserDeviceInfoId = 0;
    std::optional<std::string> AspNetUserId;
    // The descriptive texts from here to AppBuild are optional, so a device that gives only some
    // of them can still be recorded; an empty optional differs from an empty string.
    std::optional<std::string> Platform;
    std::optional<std::string> Model;
    std::optional<std::string> Manufacturer;
    std::optional<std::string> DeviceType;
    std::optional<std::string> Idiom;
    std::optional<std::string> OSVersion;
    std::optional<std::string> AppName;
    std::optional<std::string> AppVersion;
    std::optional<std::string> AppBuild;
    DateTime DateCreated;
    // Separate from DateCreated, so that a later visit can update it without losing the first
    // date.
    DateTime LastSeen;
    Ref<Models::AspNetUser> AspNetUser;
};

BOOST_DESCRIBE_STRUCT(UserDeviceInfo, (),
                      (UserDeviceInfoId, AspNetUserId, Platform, Model, Manufacturer, DeviceType,
                       Idiom, OSVersion, AppName, AppVersion, AppBuild, DateCreated, LastSeen,
                       AspNetUser))

}  // namespace Velmora::ServerModel::Models
