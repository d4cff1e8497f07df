/*
 * Draws the level box from the one profile it is given: a header, a progress bar, the figures
 * below it and two question counts. BuildRenderTree asks the other methods for the derived values
 * at each render and caches nothing, so the box follows the profile it holds at that moment.
 * IsMaxLevel is the switch both the bar and the figures use, which keeps a full bar and a missing
 * next target together.
 */
#include "ui/pages/gamification/LevelProgressBar.h"

#include <algorithm>

#include "components/RenderTreeBuilder.h"

namespace Velmora::UI::Shared::Components::Gamification {

using Velmora::Components::RenderTreeBuilder;

namespace {

// An empty text counts as blank too, because all_of is true for an empty range. The lambda takes
// unsigned char because isspace is undefined for negative char values, which UTF-8 bytes can be.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

bool LevelProgressBar::IsMaxLevel() const {
    // PointsToNextLevel is used as a total on the same scale as CurrentLevelMinPoints, not as the
    // points still missing. A next threshold at or below the current one therefore means there is
    // no further level.
    return Profile.PointsToNextLevel <= Profile.CurrentLevelMinPoints;
}

double LevelProgressBar::GetXpPercent() const {
    // Must come before the division: past this line the span is greater than zero.
    if (IsMaxLevel()) return 100.0;
    const double done = static_cast<double>(Profile.TotalPoints) - Profile.CurrentLevelMinPoints;
    const double span =
        static_cast<double>(Profile.PointsToNextLevel) - Profile.CurrentLevelMinPoints;
    // With a minimum of 100, a next threshold of 250 and 175 points, this is 75 / 150, or 50
    // percent. With 300 points it would be 133.3, which the cap turns into 100.
    return std::min(done / span * 100.0, 100.0);
}

std::string LevelProgressBar::GetLevelTitle() const {
    // Level 3 looks up "Level.Title.3"; the title in the profile is used only when that key is
    // missing.
    return BadgeVocabulary::TextOr(
        *Loc, std::string(BadgeVocabulary::LevelTitlePrefix) + std::to_string(Profile.CurrentLevel),
        Profile.LevelTitle);
}

std::string_view LevelProgressBar::GetPercentileClass() const {
    // A profile without a percentile counts as 0 and gets the default class, as does a value
    // without a case, such as 15.
    switch (Profile.PercentileTier.value_or(0)) {
        case 5:
            return "percentile--top5";
        case 10:
            return "percentile--top10";
        case 20:
            return "percentile--top20";
        case 50:
            return "percentile--top50";
        default:
            return "percentile--default";
    }
}

void LevelProgressBar::BuildRenderTree(RenderTreeBuilder& b) {
    const std::string title = GetLevelTitle();
    b.Element("div", {{"class", "level-bar"}, {"data-scope", "level-bar"}}, [&] {
        b.Element("div", {{"class", "level-bar__header"}}, [&] {
            b.Element("div", {{"class", "level-bar__level"}}, [&] {
                b.Element("span", {{"class", "level-bar__label"}},
                          std::string((*Loc)("Level.Label", Profile.CurrentLevel)));
                if (!IsBlank(title)) b.Element("span", {{"class", "level-bar__title"}}, title);
                // Also guards the dereference below; without a percentile the whole label is left
                // out.
                if (Profile.PercentileTier) {
                    b.Element("span",
                              {{"class", "percentile " + std::string(GetPercentileClass())}},
                              std::string((*Loc)("Level.TopPercent", *Profile.PercentileTier)));
                }
            });
            b.Element("span", {{"class", "level-bar__points"}},
                      std::string((*Loc)("Level.Points", Profile.TotalPoints)));
        });
        b.Element("div", {{"class", "level-bar__track"}}, [&] {
            b.Element("div",
                      {{"class", "level-bar__fill"},
                       {"style", "width: " + BadgeVocabulary::StyleNumber(GetXpPercent()) + "%"}});
        });
        b.Element("div", {{"class", "level-bar__footer"}}, [&] {
            std::string figures = std::to_string(Profile.TotalPoints);
            // Gives "175 / 250 XP" below the top level and "175 XP" on it, where there is no
            // target to show.
            if (!IsMaxLevel()) {
                figures += std::string(BadgeVocabulary::Separator) +
                           std::to_string(Profile.PointsToNextLevel);
            }
            b.Element("span", {{"class", "level-bar__xp"}}, figures + " XP");
            b.Element("span", {{"class", "level-bar__badges"}},
                      std::string((*Loc)("Level.BadgeCount", Profile.TotalBadgesEarned)));
        });
        b.Element("div", {{"class", "level-bar__stats"}}, [&] {
            // The order here is the order on screen, and both rows format their count with the
            // same "Level.Questions" text.
            const std::pair<std::string_view, int> stats[] = {
                {"Level.ThisWeek", Profile.QuestionsThisWeek},
                {"Level.ThisMonth", Profile.QuestionsThisMonth}};
            for (const auto& [label, count] : stats) {
                b.Element("div", {{"class", "level-bar__stat"}}, [&] {
                    b.Element("span", {{"class", "level-bar__stat-label"}},
                              std::string((*Loc)[label]));
                    b.Element("span", {{"class", "level-bar__stat-value"}},
                              std::string((*Loc)("Level.Questions", count)));
                });
            }
        });
    });
}

}  // namespace Velmora::UI::Shared::Components::Gamification
