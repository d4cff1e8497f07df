/*
 * Gathers a user's point total, level, recent question counts and badge counts per tier into one
 * flat record, with zero or empty text as the starting values.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Gamification {

// The user's points and level summary.
struct UserGamificationProfileDTO {
    int TotalPoints = 0;
    // Zero lies below the level table, which starts at 1, so a default profile names no real
    // level.
    int CurrentLevel = 0;
    std::string LevelTitle;
    int PointsToNextLevel = 0;
    int CurrentLevelMinPoints = 0;
    int QuestionsThisWeek = 0;
    int QuestionsThisMonth = 0;
    int TotalBadgesEarned = 0;
    int BronzeBadges = 0;
    int SilverBadges = 0;
    int GoldBadges = 0;
    int PlatinumBadges = 0;
    // No value means no percentile is given, which differs from a tier of 0.
    std::optional<int> PercentileTier;
};
BOOST_DESCRIBE_STRUCT(UserGamificationProfileDTO, (),
                      (TotalPoints, CurrentLevel, LevelTitle, PointsToNextLevel,
                       CurrentLevelMinPoints, QuestionsThisWeek, QuestionsThisMonth,
                       TotalBadgesEarned, BronzeBadges, SilverBadges, GoldBadges, PlatinumBadges,
                       PercentileTier))

}  // namespace Velmora::Shared::Models::Gamification
