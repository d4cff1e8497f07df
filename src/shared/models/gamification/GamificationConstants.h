#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace Velmora::Shared::Models::Gamification {

// One row of the level table: a level, the lowest point total that reaches it, and its title.
struct LevelDefinition {
    int Level;
    int MinPoints;
    std::string_view Title;
};

// The fixed table of 30 levels, ascending in level and in minimum points, and its look-ups.
class GamificationConstants {
public:
    static constexpr std::array<LevelDefinition, 30> Levels{{
        {1, 0, "Newcomer"},       {2, 50, "Learner"},       {3, 150, "Explorer"},
        {4, 350, "Contributor"},  {5, 600, "Practitioner"}, {6, 1'000, "Clinician"},
        {7, 1'500, "Specialist"}, {8, 2'500, "Consultant"}, {9, 4'000, "Mentor"},
        {10, 6'000, "Luminary"},  {11, 7'500, ""},          {12, 9'500, ""},
        {13, 12'000, ""},         {14, 15'000, ""},         {15, 18'500, ""},
        {16, 22'500, ""},         {17, 27'000, ""},         {18, 32'000, ""},
        {19, 37'500, ""},         {20, 43'500, ""},         {21, 50'000, ""},
        {22, 57'000, ""},         {23, 64'500, ""},         {24, 72'500, ""},
        {25, 81'000, ""},         {26, 90'000, ""},         {27, 99'500, ""},
        {28, 109'500, ""},        {29, 120'000, ""},        {30, 131'000, ""},
    }};

    // The last level whose minimum is at or below the points (level 1 below zero).
    static std::pair<int, std::string_view> GetLevelForPoints(int points);

    // The minimum points of the first level above the points, or the top level's minimum when
    // no level lies above. An absolute total, not a difference.
    static int GetPointsForNextLevel(int points);
};

}  // namespace Velmora::Shared::Models::Gamification
