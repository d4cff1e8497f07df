/*
 * Joins a member to a badge definition and tracks the progress made.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;
struct BadgeDefinition;

// One member's progress towards one badge, and whether and when it was earned.
struct UserBadge {
    std::int32_t UserBadgeId = 0;
    std::optional<std::string> AspNetUserId;
    std::int32_t BadgeDefinitionId = 0;
    // Progress, IsEarned and DateEarned are stored separately, and the struct derives none from
    // another. Code that marks a badge as earned must therefore set the flag and the date
    // together.
    std::int32_t CurrentProgress = 0;
    bool IsEarned = false;
    std::optional<DateTime> DateEarned;
    DateTime DateCreated;
    DateTime LastUpdated;
    Ref<Models::AspNetUser> AspNetUser;
    Ref<Models::BadgeDefinition> BadgeDefinition;
};

BOOST_DESCRIBE_STRUCT(UserBadge, (),
                      (UserBadgeId, AspNetUserId, BadgeDefinitionId, CurrentProgress, IsEarned,
                       DateEarned, DateCreated, LastUpdated, AspNetUser, BadgeDefinition))

}  // namespace Velmora::ServerModel::Models
