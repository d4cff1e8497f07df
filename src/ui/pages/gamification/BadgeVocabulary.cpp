/*
 * Turns the category, tier and icon texts of badge data into the fixed order, emoji and class
 * names the badge components draw. CategoryOrder is the base: EmojiFor uses its position to choose
 * between the platform keywords, PositionEmoji and the default emoji. Unknown texts get a fallback
 * value, while PositionEmoji expects a position already checked.
 */
#include "ui/pages/gamification/BadgeVocabulary.h"

#include <charconv>

#include "runtime/text/TextCompare.h"

namespace Velmora::UI::Shared::Components::Gamification {

namespace {

// Index 0 belongs to position 3, so the order must follow Categories from its third entry on:
// "Community" is position 3 and gets the first emoji.
constexpr std::array<std::string_view, 7> kPositionEmoji{"🤝", "📚", "🔥", "🩺", "🔬", "🎪", "🏆"};
constexpr std::array<std::string_view, 4> kTiers{"bronze", "silver", "gold", "platinum"};
constexpr std::array<std::string_view, 12> kIcons{"question", "explore", "community", "owl",
                                                  "trophy",   "star",    "book",      "flame",
                                                  "desktop",  "mobile",  "install",   "default"};

}  // namespace

int BadgeVocabulary::CategoryOrder(std::string_view category) {
    for (std::size_t i = 0; i < Categories.size(); ++i) {
        if (Categories[i] == category) return static_cast<int>(i) + 1;
    }
    return UnknownCategoryOrder;
}

std::string_view BadgeVocabulary::PositionEmoji(int position) {
    // A position outside 3 to 9 makes at() throw; 2, for example, becomes a huge index after the
    // cast.
    return kPositionEmoji.at(static_cast<std::size_t>(position - 3));
}

std::string_view BadgeVocabulary::EmojiFor(std::string_view category, std::string_view badgeKey) {
    const int position = CategoryOrder(category);
    if (position == 1) {
        // The first three keywords are tried before the fourth, so a key with both "app" and
        // "mobile" gets PlatformEmojiA.
        for (int i = 0; i < 3; ++i) {
            if (badgeKey.find(PlatformKeywords[i]) != std::string_view::npos) return PlatformEmojiA;
        }
        if (badgeKey.find(PlatformKeywords[3]) != std::string_view::npos) return PlatformEmojiB;
        return PlatformEmojiC;
    }
    if (position >= 3 && position <= 9) return PositionEmoji(position);
    // Reached by position 2 ("Questions"), which has no emoji of its own, and by unknown
    // categories with 99.
    return DefaultEmoji;
}

std::string BadgeVocabulary::TierClass(std::string_view tier) {
    const std::string lower = Runtime::TextCompare::ToLowerInvariant(tier);
    for (const auto name : kTiers) {
        if (lower == name) return "tier-" + lower;
    }
    return {};
}

std::string_view BadgeVocabulary::KnownIcon(std::string_view iconName) {
    for (const auto icon : kIcons) {
        // Returns the table's own view, not the argument, so the result stays valid after the
        // caller's text is gone.
        if (icon == iconName) return icon;
    }
    return "default";
}

std::string BadgeVocabulary::TextOr(const Localizer& loc, std::string_view key,
                                    std::string_view fallback) {
    const auto text = loc[key];
    if (text.ResourceNotFound()) return std::string(fallback);
    return std::string(text);
}

std::string BadgeVocabulary::StyleNumber(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough; an error would
    // give an empty text.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, error == std::errc() ? end : buffer);
}

}  // namespace Velmora::UI::Shared::Components::Gamification
