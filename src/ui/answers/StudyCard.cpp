/*
 * Renders a two-sided study card, with the question on one face, the answer on the other and an
 * optional bar for grading. Both faces are rendered every time, and Flipped decides which one is
 * hidden from assistive technology, made inert and taken out of the tab order. Clicks change
 * nothing here: they go out through OnFlipRequested and OnGrade, and the card looks different only
 * once its Flipped or Mark parameter has changed and it renders again. FocusAsync depends on an
 * earlier render having captured the reveal button.
 */
#include "ui/answers/StudyCard.h"

#include "ui/shell/components/Icon.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

using Velmora::Components::RenderTreeBuilder;
namespace Markdown = Velmora::Names::AnswerMarkdown;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// Built once and shared by all cards. The grade table below keeps views into two of these strings,
// so they must stay unchanged and live as long as the program.
const std::string CardIcon = Icon::Markup(Icons::Cards, "study-card__icon");
const std::string BackIcon = Icon::Markup(Icons::ChevronStart, "study-card__direction-icon");
const std::string ReviewIcon = Icon::Markup(Icons::Review);
const std::string KnownIcon = Icon::Markup(Icons::Check);

// aria-hidden takes the words "true" and "false" as its value, unlike inert, an HTML boolean
// attribute that works by being present.
const char* AriaBool(bool value) {
    return value ? "true" : "false";
}

// Buttons of a hidden face stay out of the tab order.
const char* TabIndex(bool focusable) {
    return focusable ? "0" : "-1";
}

}  // namespace

// None, like a value outside the enumeration, gives an empty view, meaning no extra class.
std::string_view StudyCard::MarkClassOf(StudyMark mark) {
    switch (mark) {
        case StudyMark::Known:
            return KnownClass;
        case StudyMark::Review:
            return ReviewClass;
        case StudyMark::None:
            break;
    }
    return {};
}

// Asks for a state rather than a toggle: true means the answer side, so a repeated click asks for
// the same side again.
Runtime::Task<> StudyCard::RevealAsync() {
    return OnFlipRequested.InvokeAsync(true);
}

Runtime::Task<> StudyCard::ShowQuestionAsync() {
    return OnFlipRequested.InvokeAsync(false);
}

Runtime::Task<> StudyCard::GradeAsync(StudyMark mark) {
    return OnGrade.InvokeAsync(mark);
}

// Does nothing while the reveal button has no reference. A failed focus call is swallowed, so
// awaiting this never reports an error from the script side.
Runtime::Task<> StudyCard::FocusAsync() {
    if (!revealButton_.IsSet()) co_return;
    try {
        co_await JS->FocusAsync(revealButton_, true);
    } catch (...) {
    }
}

void StudyCard::BuildRenderTree(RenderTreeBuilder& b) {
    std::string rootClass = "study-card";
    if (Flipped) rootClass += " study-card--flipped";
    // Empty entries are skipped, so no stray spaces appear. A flipped card with neither extra gets
    // "study-card study-card--flipped".
    for (std::string_view extra : {MarkClass(), std::string_view(EnterClass)})
        if (!extra.empty()) (rootClass += ' ') += extra;

    b.Element("div", {{"data-scope", "study-card"}, {"class", rootClass}}, [&] {
        RenderQuestionFace(b);
        RenderAnswerFace(b);
        if (ShowGrade) RenderGradeBar(b);
    });
}

void StudyCard::RenderQuestionFace(RenderTreeBuilder& b) {
    b.Element(
        "div",
        {{"class", "study-card__face study-card__face--question"},
         {"aria-hidden", AriaBool(Flipped)},
         {"inert", Flipped}},
        [&] {
            b.Element("div", {{"class", "study-card__header"}}, [&] {
                b.Element("span", {{"class", "study-card__label"}},
                          (*Loc)["StudyCards.QuestionLabel"]);
                RenderNumber(b);
                // Only the question face shows the badge; an ungraded card (None) has none.
                if (Mark == StudyMark::Review)
                    b.Element("span", {{"class", "study-card__badge study-card__badge--review"}},
                              (*Loc)["StudyCards.ReviewBadge"]);
                else if (Mark == StudyMark::Known)
                    b.Element("span", {{"class", "study-card__badge study-card__badge--known"}},
                              (*Loc)["StudyCards.Known"]);
                b.Markup(CardIcon);
            });
            RenderMarkdown(b, Question);
            // Both hints are visual only; screen readers get the button's own label instead.
            b.Element("p", {{"class", "study-card__hint"}, {"aria-hidden", "true"}},
                      (*Loc)["StudyCards.RevealHint"]);
            b.Element("p", {{"class", "study-card__hint"}, {"aria-hidden", "true"}},
                      (*Loc)["StudyCards.NavigationHint"]);
            b.Element("button",
                      {{"type", "button"},
                       {"class", "study-card__reveal"},
                       {"tabindex", TabIndex(!Flipped)},
                       {"aria-label", (*Loc)["StudyCards.Reveal"]}},
                      [&] {
                          // FocusAsync uses this reference, so it has to stay on the reveal
                          // button.
                          b.Ref(revealButton_);
                          b.OnClick([this] { return RevealAsync(); });
                          b.Text((*Loc)["StudyCards.Reveal"]);
                      });
        });
}

void StudyCard::RenderAnswerFace(RenderTreeBuilder& b) {
    b.Element("div",
              {{"class", "study-card__face study-card__face--answer"},
               {"aria-hidden", AriaBool(!Flipped)},
               {"inert", !Flipped}},
              [&] {
                  b.Element("div", {{"class", "study-card__header"}}, [&] {
                      const auto back = (*Loc)["StudyCards.BackToQuestion"];
                      b.Element("button",
                                {{"type", "button"},
                                 {"class", "study-card__back"},
                                 {"tabindex", TabIndex(Flipped)},
                                 {"title", back},
                                 {"aria-label", back}},
                                [&] {
                                    b.OnClick([this] { return ShowQuestionAsync(); });
                                    b.Markup(BackIcon);
                                });
                      b.Element("span", {{"class", "study-card__label"}},
                                (*Loc)["StudyCards.AnswerLabel"]);
                      RenderNumber(b);
                      b.Markup(CardIcon);
                  });
                  // Repeats the question above the answer, because the question face is hidden
                  // once the card is flipped.
                  b.Element("div", {{"class", "study-card__recap"}},
                            [&] { RenderMarkdown(b, Question); });
                  RenderMarkdown(b, Answer);
              });
}

void StudyCard::RenderGradeBar(RenderTreeBuilder& b) {
    struct GradeButton {
        StudyMark Mark;
        const char* Class;
        std::string_view Icon;
        const char* Label;
    };
    // Built on the first call and shared by all cards, so it holds text keys rather than texts;
    // each render looks them up afresh.
    static const GradeButton Buttons[] = {
        {StudyMark::Review, "study-card__grade study-card__grade--review", ReviewIcon,
         "StudyCards.GradeReview"},
        {StudyMark::Known, "study-card__grade study-card__grade--known", KnownIcon,
         "StudyCards.Known"},
    };
    b.Element("div", {{"class", "study-card__grades"}}, [&] {
        // These buttons lie outside both faces, so no inert attribute covers them; tabindex keeps
        // them out of the tab order until the card is flipped.
        for (const auto& button : Buttons)
            b.Element(
                "button",
                {{"type", "button"}, {"class", button.Class}, {"tabindex", TabIndex(Flipped)}},
                [&] {
                    // The mark is copied into the handler, since a click comes after the loop
                    // variable is gone.
                    b.OnClick([this, mark = button.Mark] { return GradeAsync(mark); });
                    b.Markup(button.Icon);
                    b.Element("span", {}, (*Loc)[button.Label]);
                });
    });
}

void StudyCard::RenderNumber(RenderTreeBuilder& b) {
    // Index counts from zero: the first card, 0, shows "1".
    if (ShowNumber) b.Element("span", {{"class", "study-card__number"}}, std::to_string(Index + 1));
}

// The text is complete, so it goes whole into the text attribute, with an empty tail and streaming
// off.
void StudyCard::RenderMarkdown(RenderTreeBuilder& b, const std::string& text) {
    b.Element(Markdown::Element, {{Markdown::TextAttribute, text},
                                  {Markdown::TailAttribute, ""},
                                  {Markdown::StreamingAttribute, Markdown::StreamingFalse}});
}

}  // namespace Velmora::UI::Shared::Components::Chat
