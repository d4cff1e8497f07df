#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/KeyboardEventArgs.h"
#include "components/PointerEventArgs.h"
#include "components/localization/IStringLocalizer.h"
#include "shared/services/IEngagementTrackingService.h"
#include "ui/answers/StudyCard.h"
#include "ui/answers/StudyCardParser.h"
#include "ui/answers/StudyMark.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Shared::Components::Chat {

// An answer as a deck of flash cards: one card at a time with its question and answer faces,
// grading, a summary with a review pass over the cards graded for review, and a list of all
// cards. Arrow keys and touch swipes follow the reading direction. Text without cards is shown as
// an ordinary answer.
class StudyCardDeck : public Velmora::Components::ComponentBase {
public:
    enum class ViewMode { Deck = 0, List = 1 };

    // Engagement event types, grade target keys and the shortest swipe.
    static constexpr std::string_view RevealEvent = "study_card_reveal";
    static constexpr std::string_view GradeEvent = "study_card_grade";
    static constexpr std::string_view KnownKey = "known";
    static constexpr std::string_view ReviewKey = "review";
    static constexpr double SwipeDistance = 48;
    static constexpr double SwipeSlope = 1.5;  // across at least this many times down

    // Parameters.
    std::optional<std::string> Markdown;
    std::optional<int> MessageId;

    Velmora::Components::Inject<Velmora::Shared::Services::IEngagementTrackingService> Engagement{
        this};
    Velmora::Components::Inject<Services::ILocalizationService> LocalizationService{this};
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};

    void ResetOrder(std::vector<int> indices, bool review);
    void GoTo(int target);
    void Next();
    void Prev();
    void SetView(ViewMode mode);
    void StartReviewPass();
    void StartOver();
    void HandleFlip(bool value);
    void HandleGrade(StudyMark mark);
    void ToggleListCard(int cardIndex, bool flipped);
    void OnKeyDown(const Velmora::Components::KeyboardEventArgs& args);
    void OnPointerDown(const Velmora::Components::PointerEventArgs& args);
    void OnPointerUp(const Velmora::Components::PointerEventArgs& args);
    void OnPointerCancel();

protected:
    void OnParametersSet() override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    using Cards = std::vector<Helpers::StudyCardParser::StudyCard>;

    int OrderLength() const { return static_cast<int>(order_.size()); }
    bool PassFinished() const { return position_ >= OrderLength(); }
    int CountMarks(StudyMark mark) const;
    std::vector<int> AllCards() const;
    template <class TPayload>
    void Track(std::string_view eventType, std::string targetKey, const TPayload& payload);

    void RenderAsMarkdown(Velmora::Components::RenderTreeBuilder& b);
    void RenderHeader(Velmora::Components::RenderTreeBuilder& b);
    void RenderViewSwitch(Velmora::Components::RenderTreeBuilder& b);
    void RenderSummary(Velmora::Components::RenderTreeBuilder& b);
    void RenderStage(Velmora::Components::RenderTreeBuilder& b);
    void RenderNavigation(Velmora::Components::RenderTreeBuilder& b);
    void RenderList(Velmora::Components::RenderTreeBuilder& b);

    std::optional<std::string> lastMarkdown_;
    Cards cards_;
    std::vector<int> order_;
    std::vector<StudyMark> marks_;
    std::set<int> listReveals_;
    std::string enterClass_;
    std::shared_ptr<StudyCard> currentCard_;
    ViewMode view_ = ViewMode::Deck;
    int position_ = 0;
    bool flipped_ = false;
    bool reviewPass_ = false;
    std::uint32_t generation_ = 0;  // wraps; only equality matters
    bool focusPending_ = false;
    bool swipeTracking_ = false;
    double swipeStartX_ = 0;
    double swipeStartY_ = 0;
    bool suppressNextFlip_ = false;
};

}  // namespace Velmora::UI::Shared::Components::Chat
