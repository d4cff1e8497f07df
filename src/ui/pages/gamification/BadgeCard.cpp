/*
 * Draws a single badge in one of three looks: a mystery card for a hidden badge not yet earned, an
 * earned card with points and date, or a locked card with a progress bar. BuildRenderTree picks
 * the look from the badge's two flags and fills it from the getters, which build a localization
 * key and hand over the badge's own text as the fallback. Mouse and keyboard both end in OnClick,
 * which passes the whole badge to the host's callback.
 */
#include "ui/pages/gamification/BadgeCard.h"

#include <algorithm>

#include "components/RenderTreeBuilder.h"
#include "components/localization/CultureFormat.h"
#include "ui/shell/components/Icon.h"

namespace Velmora::UI::Shared::Components::Gamification {

using Velmora::Components::RenderTreeBuilder;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// Built once during static initialization, so Icon::Markup must not depend on anything set up
// later. It is finished HTML and therefore goes out through Markup, not as element text.
const std::string kMystery = R"(<span class="badge-card__mystery" aria-hidden="true">)" +
                             Icon::Markup(Icons::Mystery, "icon--huge") + "</span>";
constexpr std::string_view kDatePattern = "d MMM y";

// Each view is turned into a string first because std::string has no operator+ for a string_view
// here.
std::string Key(std::string_view badgeKey, std::string_view suffix) {
    return std::string(BadgeVocabulary::BadgePrefix) + std::string(badgeKey) + std::string(suffix);
}

}  // namespace

// Without a host callback a click does nothing.
Runtime::Task<> BadgeCard::OnClick() {
    if (OnBadgeClicked.HasDelegate()) co_await OnBadgeClicked.InvokeAsync(Badge);
}

std::string BadgeCard::GetBadgeName() const {
    return BadgeVocabulary::TextOr(*Loc, Key(Badge.BadgeKey, BadgeVocabulary::NameSuffix),
                                   Badge.Name);
}

// Uses the card's own suffix; the dialog looks up its description under a different one, so the
// two texts can differ.
std::string BadgeCard::GetBadgeDesc() const {
    return BadgeVocabulary::TextOr(
        *Loc, Key(Badge.BadgeKey, BadgeVocabulary::CardDescriptionSuffix), Badge.Description);
}

std::string BadgeCard::GetTierLabel() const {
    return BadgeVocabulary::TextOr(*Loc, std::string(BadgeVocabulary::TierPrefix) + Badge.Tier,
                                   Badge.Tier);
}

// The cast keeps the division in floating point: 3 towards 4 gives 75. Going past the goal is
// capped, so 12 towards 10 gives 100, and a threshold of zero or less gives 0 instead of dividing
// by it.
double BadgeCard::GetProgressPercent() const {
    if (Badge.Threshold <= 0) return 0.0;
    return std::min(static_cast<double>(Badge.CurrentProgress) / Badge.Threshold * 100.0, 100.0);
}

void BadgeCard::BuildRenderTree(RenderTreeBuilder& b) {
    // A hidden badge keeps its secret only until it is earned; from then on it is drawn like the
    // others.
    const bool mystery = Badge.IsHidden && !Badge.IsEarned;
    const std::string state(Badge.IsEarned ? BadgeVocabulary::EarnedState
                                           : BadgeVocabulary::LockedState);
    // A card holds a heading and a text, which a button element may not: it is a button by its
    // role, which the keyboard reaches and presses with Enter or Space.
    b.Element(
        "div",
        {{"class", "badge-card " + GetTierClass() + " " + state},
         {"data-scope", "badge-card"},
         {"role", "button"},
         {"tabindex", "0"}},
        [&] {
            b.OnClick([this] { return OnClick(); });
            b.OnKeyDown([this](const Velmora::Components::KeyboardEventArgs& e) -> Runtime::Task<> {
                if (e.Key != "Enter" && e.Key != " ") co_return;
                auto open = OnClick();
                co_await open;
            });
            b.Element("div", {{"class", "badge-card__icon-area"}}, [&] {
                if (mystery) {
                    b.Markup(kMystery);
                } else {
                    b.Element(
                        "span",
                        {{"class", "badge-icon badge-icon--" +
                                       std::string(BadgeVocabulary::KnownIcon(Badge.IconName))}},
                        GetBadgeEmoji());
                }
                // The tier is shown on a mystery card too; only the icon, name and description are
                // replaced there.
                b.Element("span", {{"class", "badge-card__tier"}}, GetTierLabel());
            });
            b.Element("div", {{"class", "badge-card__text"}}, [&] {
                b.Element("h3", {{"class", "badge-card__name"}},
                          mystery ? std::string((*Loc)["Badge.HiddenTitle"]) : GetBadgeName());
                b.Element("p", {{"class", "badge-card__description"}},
                          mystery ? std::string((*Loc)["Badge.HiddenHint"]) : GetBadgeDesc());
            });
            if (Badge.IsEarned) {
                b.Element("div", {{"class", "badge-card__footer"}}, [&] {
                    b.Element("span", {{"class", "badge-card__points"}},
                              "+" + std::to_string(Badge.PointsAwarded) + " " +
                                  std::string((*Loc)["Badge.Points"]));
                    // An earned badge may lack a date, and the footer then holds the points alone.
                    if (Badge.DateEarned) {
                        b.Element("span", {{"class", "badge-card__date"}},
                                  Velmora::Components::CultureFormat::FormatDate(*Badge.DateEarned,
                                                                                 kDatePattern));
                    }
                });
            } else if (!Badge.IsHidden) {
                // A mystery card reaches neither branch, as the count would give away its
                // threshold.
                b.Element("div", {{"class", "badge-card__progress"}}, [&] {
                    b.Element("div", {{"class", "badge-card__track"}}, [&] {
                        b.Element("div",
                                  {{"class", "badge-card__fill"},
                                   {"style",
                                    "width: " + BadgeVocabulary::StyleNumber(GetProgressPercent()) +
                                        "%"}});
                    });
                    b.Element("span", {{"class", "badge-card__count"}},
                              std::to_string(Badge.CurrentProgress) +
                                  std::string(BadgeVocabulary::Separator) +
                                  std::to_string(Badge.Threshold));
                });
            }
        });
}

}  // namespace Velmora::UI::Shared::Components::Gamification
