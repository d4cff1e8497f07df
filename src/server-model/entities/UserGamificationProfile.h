#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;

// One member's point total and level; a member has at most one.
struct UserGamificationProfile {
    std::int32_t UserGamificationProfileId = 0;
    std::optional<std::string> AspNetUserId;
    std::int32_t TotalPoints = 0;
    std::int32_t CurrentLevel = 0;
    std::optional<DateTime> LastActiveDate;
    DateTime DateCreated;
    DateTime LastUpdated;
    Ref<Models::AspNetUser> AspNetUser;
};

BOOST_DESCRIBE_STRUCT(UserGamificationProfile, (),
                      (UserGamificationProfileId, AspNetUserId, TotalPoints, CurrentLevel,
                       LastActiveDate, DateCreated, LastUpdated, AspNetUser))

}  // namespace Velmora::ServerModel::Models
