#pragma once

#include <array>
#include <string>
#include <string_view>

#include "components/localization/IStringLocalizer.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::UI::Shared::Components::Gamification {

// The words the badge components share: the category order, the emoji, the tier names and
// classes, the resource keys of badge, tier and level texts, and the progress separator.
class BadgeVocabulary {
public:
    using Localizer = Velmora::Components::IStringLocalizer<Localization::SharedResource>;

    // Positions 1 to 9 of the showcase's order; position 1 is the platform category.
    static constexpr std::array<std::string_view, 9> Categories{
        "Platform",  "Questions", "Community", "Learning",  "Streaks",
        "Specialty", "Research",  "Events",    "Milestones"};
    static constexpr int UnknownCategoryOrder = 99;
    // Keywords a platform badge's key (or icon name) can contain.
    static constexpr std::array<std::string_view, 4> PlatformKeywords{"desktop", "install", "app",
                                                                      "mobile"};
    static constexpr std::string_view DefaultEmoji = "🏅";
    static constexpr std::string_view PlatformEmojiA = "💻";
    static constexpr std::string_view PlatformEmojiB = "📱";
    static constexpr std::string_view PlatformEmojiC = "🌐";
    static constexpr std::string_view Separator = " / ";
    static constexpr std::string_view EarnedState = "earned";
    static constexpr std::string_view LockedState = "locked";

    static constexpr std::string_view BadgePrefix = "Badge.";
    static constexpr std::string_view NameSuffix = ".Name";
    static constexpr std::string_view CardDescriptionSuffix = ".Description";
    static constexpr std::string_view DialogDescriptionSuffix = ".EarnedText";
    static constexpr std::string_view TierPrefix = "Tier.";
    static constexpr std::string_view LevelTitlePrefix = "Level.Title.";
    static constexpr std::string_view CategoryPrefix = "Badge.Category.";

    // 1 to 9 for the known categories (exact text), 99 for any other.
    static int CategoryOrder(std::string_view category);
    // The emoji of the positions 3 to 9 (`position` 3..9).
    static std::string_view PositionEmoji(int position);
    // A badge's emoji by its category, the platform ones by keywords in its key.
    static std::string_view EmojiFor(std::string_view category, std::string_view badgeKey);
    // The class of a tier (lower-cased invariantly), or the empty text for an unknown tier.
    static std::string TierClass(std::string_view tier);
    // The icon suffix when it is one the style sheet knows, else the default one: the server's
    // text never reaches a class attribute unchecked.
    static std::string_view KnownIcon(std::string_view iconName);
    // The resource's text, or `fallback` when the resources have no such key.
    static std::string TextOr(const Localizer& loc, std::string_view key,
                              std::string_view fallback);
    // A percentage for a style attribute: invariant, full precision ("20", "33.333333333333336").
    static std::string StyleNumber(double value);
};

}  // namespace Velmora::UI::Shared::Components::Gamification
