/*
 * Describes a badge independently of who holds it. The fields up to IsHidden also appear in
 * BadgeProgressDTO, which adds the user's progress; SortOrder exists only here.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Gamification {

// A badge as defined on the server, without user data.
struct BadgeDefinitionDTO {
    int BadgeDefinitionId = 0;
    std::string BadgeKey;
    std::string Name;
    std::string Description;
    std::string Category;
    std::string Tier;
    int TierOrder = 0;
    std::string IconName;
    int Threshold = 0;
    int PointsAwarded = 0;
    bool IsHidden = false;
    int SortOrder = 0;
};
// Reflection sees just the members named here, so a new field must be listed too.
BOOST_DESCRIBE_STRUCT(BadgeDefinitionDTO, (),
                      (BadgeDefinitionId, BadgeKey, Name, Description, Category, Tier, TierOrder,
                       IconName, Threshold, PointsAwarded, IsHidden, SortOrder))

}  // namespace Velmora::Shared::Models::Gamification
