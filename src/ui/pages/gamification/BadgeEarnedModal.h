#pragma once

#include <deque>
#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/models/gamification/BadgeEarnedResult.h"
#include "shared/models/gamification/BadgeProgressDTO.h"
#include "ui/pages/gamification/BadgeVocabulary.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::UI::Shared::Components::Gamification {

// The one dialog that announces newly earned badges, one at a time and 300 ms apart, holding
// them while a chat answer streams; it also previews a badge clicked in the showcase. Its markup
// is always on the page; the page script opens and closes it.
class BadgeEarnedModal : public Velmora::Components::ComponentBase {
public:
    using BadgeEarnedResult = Velmora::Shared::Models::Gamification::BadgeEarnedResult;
    using BadgeProgressDTO = Velmora::Shared::Models::Gamification::BadgeProgressDTO;

    static constexpr std::chrono::milliseconds NextBadgePause{300};
    // A preview of an earned badge of this tier gets the grand celebration.
    static constexpr std::string_view CelebrationTier = "platinum";

    Velmora::Components::Inject<BadgeVocabulary::Localizer> Loc{this};
    Velmora::Components::Inject<Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    void HandleBadgeEarned();
    void HandleChatStreamEnded();
    void HandleBadgePreviewRequested(const BadgeProgressDTO& badge);
    Runtime::Task<> DismissAndShowNext();

    bool IsUnearnedPreview() const;
    std::string GetHeaderText() const;
    std::string GetDismissButtonText() const;
    std::string GetBadgeName() const;
    std::string GetBadgeDescription() const;
    int GetBadgePoints() const;
    double GetPreviewProgressPercent() const;
    std::string GetTierLabel() const;
    std::string GetTierClass() const;
    std::string GetLevelTitle() const;
    // The current badge's new level in decimal; empty when it has none.
    std::string NewLevelText() const;
    std::string_view GetBadgeEmoji() const;

    const std::optional<BadgeEarnedResult>& CurrentBadge() const { return current_; }
    const std::optional<BadgeProgressDTO>& PreviewBadge() const { return preview_; }
    std::size_t HeldCount() const { return held_.size(); }

protected:
    void OnInitialized() override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
    void Dispose() override;

private:
    void Drain();
    void ShowNextHeld();
    void Preview(BadgeProgressDTO badge);
    void MakeCurrent(BadgeEarnedResult badge);
    std::string BadgeText(std::string_view suffix, const std::string& previewText,
                          const std::string& currentText) const;
    std::string Tier() const;
    std::string Text(std::string_view key) const { return std::string((*Loc)[key]); }

    std::optional<BadgeEarnedResult> current_;
    std::optional<BadgeProgressDTO> preview_;
    std::deque<BadgeEarnedResult> held_;
    bool previewEarned_ = false;
    bool showPending_ = false;
    bool celebrate_ = false;
    Runtime::EventSubscription badgeEarned_;
    Runtime::EventSubscription streamEnded_;
    Runtime::EventSubscription previewRequested_;
};

}  // namespace Velmora::UI::Shared::Components::Gamification
