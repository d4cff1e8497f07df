#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;

// One award of points to a member, with the activity that earned it.
struct PointsHistory {
    std::int32_t PointsHistoryId = 0;
    std::optional<std::string> AspNetUserId;
    std::int32_t Points = 0;
    std::optional<std::string> ActivityType;
    std::optional<std::string> Description;
    std::optional<std::int32_t> RelatedEntityId;
    Decimal QualityMultiplier;
    DateTime DateCreated;
    Ref<Models::AspNetUser> AspNetUser;
};

BOOST_DESCRIBE_STRUCT(PointsHistory, (),
                      (PointsHistoryId, AspNetUserId, Points, ActivityType, Description,
                       RelatedEntityId, QualityMultiplier, DateCreated, AspNetUser))

}  // namespace Velmora::ServerModel::Models
