/*
 * Describes a badge as data, from its display texts to the values that say how it is earned, and
 * links it to its UserBadge records.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct UserBadge;

// One badge of the catalogue: its texts, category and tier, what earns it and its points.
struct BadgeDefinition {
    std::int32_t BadgeDefinitionId = 0;
    std::optional<std::string> BadgeKey;
    std::optional<std::string> Name;
    std::optional<std::string> Description;
    std::optional<std::string> Category;
    std::optional<std::string> Tier;
    std::int32_t TierOrder = 0;
    std::optional<std::string> IconName;
    // The criterion is spread over two free strings and the integer Threshold; the struct does not
    // check that the three fit together.
    std::optional<std::string> CriteriaType;
    std::optional<std::string> CriteriaTarget;
    std::int32_t Threshold = 0;
    std::int32_t PointsAwarded = 0;
    bool IsHidden = false;
    std::int32_t SortOrder = 0;
    // Starts false, unlike IsActive in BehaviorIntent, so a newly built definition is inactive
    // until the code that fills it sets the flag.
    bool IsActive = false;
    DateTime DateCreated;
    Collection<Models::UserBadge> UserBadges;
};

BOOST_DESCRIBE_STRUCT(BadgeDefinition, (),
                      (BadgeDefinitionId, BadgeKey, Name, Description, Category, Tier, TierOrder,
                       IconName, CriteriaType, CriteriaTarget, Threshold, PointsAwarded, IsHidden,
                       SortOrder, IsActive, DateCreated, UserBadges))

}  // namespace Velmora::ServerModel::Models
