#pragma once

#include <string>

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "shared/models/gamification/BadgeProgressDTO.h"
#include "ui/pages/gamification/BadgeVocabulary.h"

namespace Velmora::UI::Shared::Components::Gamification {

// One badge of the showcase: emoji, tier, name and text, and the points and date of an earned
// badge or the progress towards a locked one. A click reports the badge to the host.
class BadgeCard : public Velmora::Components::ComponentBase {
public:
    Velmora::Shared::Models::Gamification::BadgeProgressDTO Badge;  // parameter
    Velmora::Components::EventCallback<Velmora::Shared::Models::Gamification::BadgeProgressDTO>
        OnBadgeClicked;  // parameter

    Velmora::Components::Inject<BadgeVocabulary::Localizer> Loc{this};

    Runtime::Task<> OnClick();
    std::string GetBadgeName() const;
    std::string GetBadgeDesc() const;
    std::string GetTierLabel() const;
    std::string GetTierClass() const { return BadgeVocabulary::TierClass(Badge.Tier); }
    std::string_view GetBadgeEmoji() const {
        return BadgeVocabulary::EmojiFor(Badge.Category, Badge.BadgeKey);
    }
    double GetProgressPercent() const;

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
};

}  // namespace Velmora::UI::Shared::Components::Gamification
