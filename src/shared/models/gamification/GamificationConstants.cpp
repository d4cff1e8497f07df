/*
 * Answers both level look-ups by scanning the ascending level table.
 */
#include "shared/models/gamification/GamificationConstants.h"

namespace Velmora::Shared::Models::Gamification {

std::pair<int, std::string_view> GamificationConstants::GetLevelForPoints(int points) {
    const LevelDefinition* result = &Levels.front();
    for (const LevelDefinition& level : Levels) {
        // Ascending minimums allow stopping early: 599 points stop at level 5 (600) and keep level
        // 4.
        if (points < level.MinPoints) break;
        result = &level;
    }
    return {result->Level, result->Title};
}

int GamificationConstants::GetPointsForNextLevel(int points) {
    for (const LevelDefinition& level : Levels) {
        // Strictly greater, so exactly 50 points yields 150, not 50.
        if (level.MinPoints > points) return level.MinPoints;
    }
    return Levels.back().MinPoints;
}

}  // namespace Velmora::Shared::Models::Gamification
