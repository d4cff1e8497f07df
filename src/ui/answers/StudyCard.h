#pragma once

#include <string>
#include <string_view>

#include "components/ComponentBase.h"
#include "components/ElementReference.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "ui/answers/StudyMark.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::UI::Shared::Components::Chat {

// One flash card with a question face and an answer face. It keeps no state of its own: the deck
// or the list says whether it is flipped and how it is graded, and hears of flips and grades
// through the two callbacks.
class StudyCard : public Velmora::Components::ComponentBase {
public:
    static constexpr std::string_view KnownClass = "study-mark--known";
    static constexpr std::string_view ReviewClass = "study-mark--review";

    // Parameters.
    int Index = 0;  // in the deck's card list
    std::string Question;
    std::string Answer;
    bool Flipped = false;
    StudyMark Mark = StudyMark::None;
    bool ShowGrade = false;
    bool ShowNumber = false;
    std::string EnterClass;  // the animation class of a card coming in; empty for none
    Velmora::Components::EventCallback<bool> OnFlipRequested;  // true: show the answer
    Velmora::Components::EventCallback<StudyMark> OnGrade;

    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    Runtime::Task<> RevealAsync();
    Runtime::Task<> ShowQuestionAsync();
    Runtime::Task<> GradeAsync(StudyMark mark);
    // Moves keyboard focus to the reveal button without scrolling; a failure is ignored (the
    // focus is polish, and the page may be gone).
    Runtime::Task<> FocusAsync();

    static std::string_view MarkClassOf(StudyMark mark);
    std::string_view MarkClass() const { return MarkClassOf(Mark); }

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    void RenderQuestionFace(Velmora::Components::RenderTreeBuilder& b);
    void RenderAnswerFace(Velmora::Components::RenderTreeBuilder& b);
    void RenderGradeBar(Velmora::Components::RenderTreeBuilder& b);
    void RenderNumber(Velmora::Components::RenderTreeBuilder& b);
    static void RenderMarkdown(Velmora::Components::RenderTreeBuilder& b, const std::string& text);

    Velmora::Components::ElementReference revealButton_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
