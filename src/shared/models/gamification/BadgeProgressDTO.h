#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "runtime/text/DateTime.h"

namespace Velmora::Shared::Models::Gamification {

// A badge with the user's progress towards it.
struct BadgeProgressDTO {
    int BadgeDefinitionId = 0;
    std::string BadgeKey;
    std::string Name;
    std::string Description;
    std::string Category;
    std::string Tier;
    int TierOrder = 0;  // rank of the tier, for ordering
    std::string IconName;
    int Threshold = 0;  // progress needed to earn it
    int PointsAwarded = 0;
    bool IsHidden = false;
    int CurrentProgress = 0;
    bool IsEarned = false;
    std::optional<Runtime::DateTime> DateEarned;
};
BOOST_DESCRIBE_STRUCT(BadgeProgressDTO, (),
                      (BadgeDefinitionId, BadgeKey, Name, Description, Category, Tier, TierOrder,
                       IconName, Threshold, PointsAwarded, IsHidden, CurrentProgress, IsEarned,
                       DateEarned))

}  // namespace Velmora::Shared::Models::Gamification
