/*
 * Checks the level lookups of GamificationConstants against thresholds written out by hand, so a
 * changed level table fails here until both agree. The first test probes the 30 thresholds from
 * both sides and the second pins chosen totals, among them a negative one and some past the last
 * level. Both use two lookups: one gives level and title, the other the next threshold.
 */
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "shared/models/gamification/GamificationConstants.h"

namespace {

using Velmora::Shared::Models::Gamification::GamificationConstants;

// Every threshold of the level table: the total that reaches a level gives it, one point less
// gives the level below and names this threshold as the next one. Levels 1 to 10 have titles.
TEST(GamificationConstantsTest, EveryThresholdStartsItsLevel) {
    constexpr int thresholds[] = {0,      50,     150,    350,     600,     1'000,  1'500,  2'500,
                                  4'000,  6'000,  7'500,  9'500,   12'000,  15'000, 18'500, 22'500,
                                  27'000, 32'000, 37'500, 43'500,  50'000,  57'000, 64'500, 72'500,
                                  81'000, 90'000, 99'500, 109'500, 120'000, 131'000};
    for (int level = 1; level <= 30; ++level) {
        const int threshold = thresholds[level - 1];
        SCOPED_TRACE(threshold);
        const auto [reached, title] = GamificationConstants::GetLevelForPoints(threshold);
        EXPECT_EQ(reached, level);
        EXPECT_EQ(title.empty(), level > 10);
        // Level 1 starts at 0 and has no level below it. For level 2 the probe is 49, which must
        // give level 1 and name 50 as next.
        if (level > 1) {
            EXPECT_EQ(GamificationConstants::GetLevelForPoints(threshold - 1).first, level - 1);
            EXPECT_EQ(GamificationConstants::GetPointsForNextLevel(threshold - 1), threshold);
        }
    }
    std::set<std::string_view> titles;
    for (int level = 1; level <= 10; ++level) {
        titles.insert(GamificationConstants::GetLevelForPoints(thresholds[level - 1]).second);
    }
    // The set drops duplicates, so ten entries mean that the ten titles all differ.
    EXPECT_EQ(titles.size(), 10u);
}

TEST(GamificationConstantsTest, LookUpsAtTheEdges) {
    struct Case {
        int points;
        int level;
        int nextLevelAt;
    };
    // A negative total is level 1 too, but its next threshold is 0, the start of level 1 itself.
    // From 131'000 on the answer stays 131'000, as no level follows.
    const Case cases[] = {
        {-5, 1, 0},
        {0, 1, 50},
        {49, 1, 50},
        {50, 2, 150},
        {7'499, 10, 7'500},
        {7'500, 11, 9'500},
        {130'999, 29, 131'000},
        {131'000, 30, 131'000},
        {10'000'000, 30, 131'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        const auto [level, title] = GamificationConstants::GetLevelForPoints(c.points);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(title, GamificationConstants::Levels[c.level - 1].Title);
        EXPECT_EQ(GamificationConstants::GetPointsForNextLevel(c.points), c.nextLevelAt);
    }
    EXPECT_FALSE(GamificationConstants::GetLevelForPoints(7'499).second.empty());
    EXPECT_TRUE(GamificationConstants::GetLevelForPoints(7'500).second.empty());
}

}  // namespace
