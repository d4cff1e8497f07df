#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "shared/models/gamification/GamificationConstants.h"

namespace {

using Velmora::Shared::Models::Gamification::GamificationConstants;

TEST(GamificationConstantsTest, TableHasThirtyAscendingLevelsWithTenTitles) {
    const auto& levels = GamificationConstants::Levels;
    ASSERT_EQ(levels.size(), 30u);
    std::set<std::string_view> titles;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].Level, static_cast<int>(i) + 1);
        if (i > 0) {
            EXPECT_LT(levels[i - 1].MinPoints, levels[i].MinPoints);
        }
        if (i < 10) {
            EXPECT_FALSE(levels[i].Title.empty());
            titles.insert(levels[i].Title);
        } else {
            EXPECT_TRUE(levels[i].Title.empty());
        }
    }
    EXPECT_EQ(titles.size(), 10u);
    EXPECT_EQ(levels.front().MinPoints, 0);
    EXPECT_EQ(levels.back().MinPoints, 131'000);
}

TEST(GamificationConstantsTest, LookUpsAtTheEdges) {
    struct Case {
        int points;
        int level;
        int nextLevelAt;
    };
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
