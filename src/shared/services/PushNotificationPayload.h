#pragma once

#include <boost/describe/class.hpp>

#include <map>
#include <optional>
#include <string>

namespace Velmora::Shared::Services {

// Content of one push message (the desktop client has no push messages).
struct PushNotificationPayload {
    std::string Title;
    std::string Body;
    std::optional<std::string> Type;
    std::optional<std::string> DeepLink;
    std::optional<std::string> BadgeKey;
    std::optional<int> ResourceId;
    std::map<std::string, std::string> Data;
};
BOOST_DESCRIBE_STRUCT(PushNotificationPayload, (),
                      (Title, Body, Type, DeepLink, BadgeKey, ResourceId, Data))

}  // namespace Velmora::Shared::Services
