#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Gamification {

// One badge the user has just earned, with the level change it caused.
struct BadgeEarnedResult {
    std::string BadgeKey;
    std::string Name;
    std::string Description;
    std::string Tier;
    std::string IconName;
    int PointsAwarded = 0;
    bool LeveledUp = false;
    std::optional<int> NewLevel;               // when LeveledUp
    std::optional<std::string> NewLevelTitle;  // when LeveledUp
};
BOOST_DESCRIBE_STRUCT(BadgeEarnedResult, (),
                      (BadgeKey, Name, Description, Tier, IconName, PointsAwarded, LeveledUp,
                       NewLevel, NewLevelTitle))

}  // namespace Velmora::Shared::Models::Gamification
