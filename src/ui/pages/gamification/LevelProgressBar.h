#pragma once

#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "shared/models/gamification/UserGamificationProfileDTO.h"
#include "ui/pages/gamification/BadgeVocabulary.h"

namespace Velmora::UI::Shared::Components::Gamification {

// The member's level, title, rank, points towards the next level, badge count and questions of
// this week and month, all from one profile.
class LevelProgressBar : public Velmora::Components::ComponentBase {
public:
    Velmora::Shared::Models::Gamification::UserGamificationProfileDTO Profile;  // parameter

    Velmora::Components::Inject<BadgeVocabulary::Localizer> Loc{this};

    bool IsMaxLevel() const;
    // The bar's fill in percent: capped at 100, not rounded, not bounded below.
    double GetXpPercent() const;
    std::string GetLevelTitle() const;
    std::string_view GetPercentileClass() const;

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
};

}  // namespace Velmora::UI::Shared::Components::Gamification
