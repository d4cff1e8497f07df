/*
 * Runs a study session over the flash cards parsed from a message's text. OnParametersSet fills
 * cards_ and marks_, both indexed by card. order_ lists the card indices of the current pass, and
 * position_ is a place in order_, where a position equal to its length means the pass is finished
 * and the summary shows. Buttons, arrow keys, swipes and grades all move through GoTo, while
 * ResetOrder begins each new pass. BuildRenderTree draws list, summary or stage from that state,
 * and OnAfterRenderAsync then focuses the new card if a move asked for it.
 */
#include "ui/answers/StudyCardDeck.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "runtime/text/TextCompare.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/payloads/StudyCardGradePayload.h"
#include "ui/shell/payloads/StudyCardViewPayload.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

using Helpers::StudyCardParser;
using Payloads::StudyCardGradePayload;
using Payloads::StudyCardViewPayload;
using Velmora::Components::KeyboardEventArgs;
using Velmora::Components::PointerEventArgs;
using Velmora::Components::RenderTreeBuilder;
namespace MarkdownNames = Velmora::Names::AnswerMarkdown;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// GoTo picks one of these by comparing the target with the current position, and RenderStage hands
// it to the card.
constexpr std::string_view EnterForwardClass = "study-card--enter-forward";
constexpr std::string_view EnterBackwardClass = "study-card--enter-backward";
// Key names as the browser reports them. They name the key, not a reading direction, which
// OnKeyDown applies afterwards.
constexpr std::string_view NextKey = "ArrowRight";
constexpr std::string_view PreviousKey = "ArrowLeft";
constexpr std::string_view TouchPointer = "touch";

// Built once and reused by each render. RenderViewSwitch takes string views of DeckIcon and
// ListIcon, so these must stay long-lived objects and not become temporaries.
const std::string DeckIcon = Icon::Markup(Icons::Cards);
const std::string ListIcon = Icon::Markup(Icons::List);
const std::string SummaryIcon = Icon::Markup(Icons::Success, "icon--huge study-deck__summary-icon");
const std::string PreviousIcon = Icon::Markup(Icons::ChevronStart, "study-deck__direction-icon");
const std::string NextIcon = Icon::Markup(Icons::ChevronEnd, "study-deck__direction-icon");

// Empty extras are skipped, so a caller can pass a condition's empty branch without leaving a
// double space: "study-deck__dot" with "" and "study-mark--known" gives "study-deck__dot
// study-mark--known".
std::string Classes(std::string base, std::initializer_list<std::string_view> extras) {
    for (auto extra : extras)
        if (!extra.empty()) (base += ' ') += extra;
    return base;
}

}  // namespace

// Rebuilds the session when the text differs from the last one parsed. The chosen view survives a
// new text, but grades, list reveals and the pass do not, because they refer to cards by index.
void StudyCardDeck::OnParametersSet() {
    // The same text keeps grades, position and view through the message's re-renders.
    if (Markdown == lastMarkdown_) return;
    lastMarkdown_ = Markdown;
    cards_ = StudyCardParser::Parse(Markdown);
    // One mark per card, indexed like cards_. This must follow the parse, as must AllCards below,
    // since both take their size from it.
    marks_.assign(cards_.size(), StudyMark::None);
    listReveals_.clear();
    ResetOrder(AllCards(), false);
}

// The order of a full pass: three cards give 0, 1, 2, and no cards give an empty order.
std::vector<int> StudyCardDeck::AllCards() const {
    std::vector<int> indices(cards_.size());
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

int StudyCardDeck::CountMarks(StudyMark mark) const {
    return static_cast<int>(std::count(marks_.begin(), marks_.end(), mark));
}

// Starts a pass over the given card indices, each of which must be valid in cards_ and marks_.
// Marks are left alone: a review pass needs to keep them, and StartOver clears them itself.
void StudyCardDeck::ResetOrder(std::vector<int> indices, bool review) {
    order_ = std::move(indices);
    position_ = 0;
    flipped_ = false;
    // The first card of a pass comes in without an entry animation, as no move led to it.
    enterClass_.clear();
    reviewPass_ = review;
    // Part of the card's key in RenderStage, so a pass that opens with the card already on screen
    // still gets a fresh component.
    ++generation_;
}

// Moves to a position in order_, not to a card index. Going to the current position changes
// nothing, so the card stays flipped as it was.
void StudyCardDeck::GoTo(int target) {
    if (target == position_) return;
    // Must be chosen before position_ is overwritten, because the direction comes from comparing
    // the two.
    enterClass_ = target > position_ ? EnterForwardClass : EnterBackwardClass;
    // The upper bound is the length itself, not the last index: with 5 cards, position 5 is the
    // finished pass.
    position_ = std::clamp(target, 0, OrderLength());
    flipped_ = false;
    // The summary has no card to focus, so a move onto it asks for nothing.
    focusPending_ = !PassFinished();
}

void StudyCardDeck::Next() {
    // From the last card this reaches the summary, graded or not. On the summary the target equals
    // position_, and GoTo ignores it.
    GoTo(std::min(position_ + 1, OrderLength()));
}

void StudyCardDeck::Prev() {
    // The bound is needed here as well as in GoTo: at position 0 a target of -1 would pass GoTo's
    // equality test and turn the card back to its question.
    GoTo(std::max(position_ - 1, 0));
}

void StudyCardDeck::SetView(ViewMode mode) {
    // Choosing the deck while it is already shown must leave a finished pass on its summary, so
    // this check comes before the step back below.
    if (mode == view_) return;
    view_ = mode;
    // Back in the deck from a finished pass: its last card rather than the summary.
    if (mode == ViewMode::Deck && PassFinished() && !order_.empty()) {
        // With 5 cards, position 5 becomes 4. The order_.empty() test above keeps this from
        // becoming -1.
        position_ = OrderLength() - 1;
        flipped_ = false;
    }
}

// Collects cards by their marks across the whole deck, whatever the last pass covered. Marks of
// Known, Review, None, Review give the order 1, 3, so position 0 shows card 1.
void StudyCardDeck::StartReviewPass() {
    std::vector<int> review;
    for (int i = 0; i < static_cast<int>(marks_.size()); ++i)
        if (marks_[i] == StudyMark::Review) review.push_back(i);
    ResetOrder(std::move(review), true);
    // With no card marked for review the order is empty, the pass counts as finished at once and
    // there is nothing to focus.
    focusPending_ = !order_.empty();
}

// Drops the grades as well as the position and returns to all cards, which also ends a review
// pass.
void StudyCardDeck::StartOver() {
    std::fill(marks_.begin(), marks_.end(), StudyMark::None);
    ResetOrder(AllCards(), false);
    focusPending_ = !order_.empty();
}

void StudyCardDeck::HandleFlip(bool value) {
    // The click that ends a swipe is not a request to turn the card.
    if (suppressNextFlip_) {
        // The flag covers a single flip request, so the next one works again.
        suppressNextFlip_ = false;
        return;
    }
    // Only showing the answer is reported below. The PassFinished test there guards the index into
    // order_.
    flipped_ = value;
    if (value && !PassFinished())
        Track(RevealEvent, std::to_string(order_[position_]),
              StudyCardViewPayload{std::string(StudyCardViewPayload::DeckView)});
}

// Grades the card on show and moves on. Grading the last card therefore leads to the summary, and
// a grade in a review pass replaces the card's earlier one.
void StudyCardDeck::HandleGrade(StudyMark mark) {
    if (PassFinished()) return;
    // The mark and the report need the card index, which differs from the position in a review
    // pass: with the order 1, 3, position 1 is card 3.
    const int cardIndex = order_[position_];
    marks_[cardIndex] = mark;
    Track(GradeEvent, std::string(mark == StudyMark::Known ? KnownKey : ReviewKey),
          StudyCardGradePayload{cardIndex, reviewPass_});
    GoTo(position_ + 1);
}

// The list keeps its own set of open cards, apart from the deck's flipped_, so several can be open
// at once.
void StudyCardDeck::ToggleListCard(int cardIndex, bool flipped) {
    if (!flipped) {
        listReveals_.erase(cardIndex);
        return;
    }
    // insert tells whether the card was closed before, so a repeated request to show it is not
    // reported twice. Closing erases it, and opening it again is reported again.
    if (listReveals_.insert(cardIndex).second)
        Track(RevealEvent, std::to_string(cardIndex),
              StudyCardViewPayload{std::string(StudyCardViewPayload::ListView)});
}

// In a right-to-left layout the two arrows trade places, so ArrowLeft moves on. On the summary,
// the arrow for going back returns to the last card.
void StudyCardDeck::OnKeyDown(const KeyboardEventArgs& args) {
    if (view_ != ViewMode::Deck) return;
    const bool rightToLeft = LocalizationService->IsRightToLeft();
    if (args.Key == NextKey)
        rightToLeft ? Prev() : Next();
    else if (args.Key == PreviousKey)
        rightToLeft ? Next() : Prev();
}

void StudyCardDeck::OnPointerDown(const PointerEventArgs& args) {
    // Cleared for every pointer type, before the touch test: if no click followed the last swipe,
    // the flag would otherwise swallow the next tap or mouse click.
    suppressNextFlip_ = false;
    swipeTracking_ = Runtime::TextCompare::Equals(args.PointerType, TouchPointer,
                                                  Runtime::StringComparison::OrdinalIgnoreCase);
    if (!swipeTracking_) return;
    swipeStartX_ = args.ClientX;
    swipeStartY_ = args.ClientY;
}

void StudyCardDeck::OnPointerUp(const PointerEventArgs& args) {
    if (!swipeTracking_) return;
    swipeTracking_ = false;
    const double dx = args.ClientX - swipeStartX_;
    const double dy = args.ClientY - swipeStartY_;
    // Far enough and flat enough, or it is no swipe. With dx -60 and dy 30, 60 passes both 48 and
    // 45; with dy 50 the slope limit is 75 and the movement is ignored.
    if (std::abs(dx) < SwipeDistance || std::abs(dx) < SwipeSlope * std::abs(dy)) return;
    suppressNextFlip_ = true;
    // A swipe to the left brings the next card in a left-to-right layout.
    const bool forward = (dx < 0) != LocalizationService->IsRightToLeft();
    // At the first card a backward swipe moves nothing, yet the flip stays suppressed.
    forward ? Next() : Prev();
}

void StudyCardDeck::OnPointerCancel() {
    swipeTracking_ = false;
}

// The body lives in this source file, so calls with further payload types belong here too.
template <class TPayload>
void StudyCardDeck::Track(std::string_view eventType, std::string targetKey,
                          const TPayload& payload) {
    // Not awaited: engagement reports never fail and never hold the deck up.
    (void)Engagement->TrackAsync(std::string(eventType), MessageId, std::move(targetKey), payload);
}

Runtime::Task<> StudyCardDeck::OnAfterRenderAsync(bool) {
    // A request made while no card is on the stage stays pending until a render brings one.
    if (!focusPending_ || !currentCard_) co_return;
    // Cleared before the await, so a render that happens while focus is moving does not ask for it
    // again.
    focusPending_ = false;
    co_await currentCard_->FocusAsync();
}

void StudyCardDeck::BuildRenderTree(RenderTreeBuilder& b) {
    // RenderStage sets this again. Without the reset, the list or summary would leave a card that
    // is no longer shown as the focus target.
    currentCard_.reset();
    if (cards_.empty()) {
        RenderAsMarkdown(b);
        return;
    }
    b.Element(
        "div",
        {{"data-scope", "study-deck"}, {"class", "study-deck"}, {"data-message-id", MessageId}},
        [&] {
            // Set on the outermost element, so arrow keys work from the header, the dots and the
            // summary as well as from the card.
            b.OnKeyDown([this](const KeyboardEventArgs& args) { OnKeyDown(args); });
            RenderHeader(b);
            b.Element("div", {{"class", "study-deck__body"}}, [&] {
                if (view_ == ViewMode::List) {
                    RenderList(b);
                } else if (PassFinished()) {
                    RenderSummary(b);
                } else {
                    RenderStage(b);
                    RenderNavigation(b);
                }
            });
        });
}

// The same element, with the same attributes, as the message item's finished answer.
void StudyCardDeck::RenderAsMarkdown(RenderTreeBuilder& b) {
    b.Element(MarkdownNames::Element,
              {{MarkdownNames::TextAttribute, Markdown.value_or("")},
               {MarkdownNames::TailAttribute, ""},
               {MarkdownNames::StreamingAttribute, MarkdownNames::StreamingFalse},
               {MarkdownNames::MessageIdAttribute, MessageId}});
}

void StudyCardDeck::RenderHeader(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "study-deck__header"}}, [&] {
        b.Element("div", {{"class", "study-deck__title"}}, [&] {
            // Progress counts within the pass, so position 1 of a three-card review pass reads as
            // 2 and 3. The list and the summary give the size of the whole deck instead.
            const bool cardShown = view_ == ViewMode::Deck && !PassFinished();
            b.Element("span", {{"class", "study-deck__progress"}},
                      cardShown ? (*Loc)("StudyCards.Progress", position_ + 1, OrderLength())
                                : (*Loc)("StudyCards.CardCount", static_cast<int>(cards_.size())));
            if (reviewPass_)
                b.Element("span", {{"class", "study-deck__review-badge"}},
                          (*Loc)["StudyCards.ReviewPass"]);
        });
        RenderViewSwitch(b);
    });
}

void StudyCardDeck::RenderViewSwitch(RenderTreeBuilder& b) {
    struct ViewButton {
        ViewMode Mode;
        std::string_view Icon;
        const char* Label;
    };
    const ViewButton buttons[] = {{ViewMode::Deck, DeckIcon, "StudyCards.DeckView"},
                                  {ViewMode::List, ListIcon, "StudyCards.ListView"}};
    b.Element("div",
              {{"class", "study-deck__views"},
               {"role", "group"},
               {"aria-label", (*Loc)["StudyCards.ViewSwitch"]}},
              [&] {
                  for (const auto& button : buttons) {
                      const bool active = button.Mode == view_;
                      b.Element("button",
                                {{"type", "button"},
                                 {"class", active ? "study-deck__view study-deck__view--active"
                                                  : "study-deck__view"},
                                 {"aria-pressed", active ? "true" : "false"}},
                                [&] {
                                    // The mode is copied into the handler, because the buttons
                                    // array is gone by the time of a click.
                                    b.OnClick([this, mode = button.Mode] { SetView(mode); });
                                    b.Markup(button.Icon);
                                    b.Element("span", {}, (*Loc)[button.Label]);
                                });
                  }
              });
}

void StudyCardDeck::RenderSummary(RenderTreeBuilder& b) {
    // Counts cover the whole deck, even after a review pass: 7 known and 3 for review become 9 and
    // 1 once two of the three are graded known.
    const int known = CountMarks(StudyMark::Known);
    const int review = CountMarks(StudyMark::Review);
    b.Element("div", {{"class", "study-deck__summary"}}, [&] {
        b.Markup(SummaryIcon);
        b.Element("h3", {{"class", "study-deck__summary-title"}},
                  (*Loc)["StudyCards.SummaryTitle"]);
        // Cards can be passed without a grade, so both counts may be zero.
        if (known + review > 0)
            b.Element("p", {{"class", "study-deck__summary-counts"}},
                      (*Loc)("StudyCards.SummaryCounts", known, review));
        b.Element("div", {{"class", "study-deck__summary-actions"}}, [&] {
            if (review > 0)
                b.Element("button", {{"type", "button"}, {"class", "study-deck__review-again"}},
                          [&] {
                              b.OnClick([this] { StartReviewPass(); });
                              b.Text((*Loc)["StudyCards.ReviewAgain"]);
                              b.Element("span", {{"class", "study-deck__review-count"}},
                                        std::to_string(review));
                          });
            b.Element("button", {{"type", "button"}, {"class", "study-deck__start-over"}}, [&] {
                b.OnClick([this] { StartOver(); });
                b.Text((*Loc)["StudyCards.StartOver"]);
            });
        });
    });
}

// Needs an unfinished pass, which BuildRenderTree checks first, since position_ indexes order_
// directly.
void StudyCardDeck::RenderStage(RenderTreeBuilder& b) {
    const int cardIndex = order_[position_];
    const auto& card = cards_[cardIndex];
    b.Element("div", {{"class", "study-deck__stage"}}, [&] {
        // The pointer handlers sit on the stage alone, so a swipe that starts on the header or the
        // navigation is not tracked.
        b.On<PointerEventArgs>("pointerdown",
                               [this](const PointerEventArgs& args) { OnPointerDown(args); });
        b.On<PointerEventArgs>("pointerup",
                               [this](const PointerEventArgs& args) { OnPointerUp(args); });
        b.On("pointercancel", [this] { OnPointerCancel(); });
        // A new card or a new pass makes a new card component, which replays its entry.
        currentCard_ = b.Key(std::to_string(generation_) + ":" + std::to_string(cardIndex))
                           .Component<StudyCard>([&](StudyCard& shown) {
                               shown.Index = cardIndex;
                               shown.Question = card.Question;
                               shown.Answer = card.Answer;
                               shown.Flipped = flipped_;
                               shown.Mark = marks_[cardIndex];
                               shown.ShowGrade = true;
                               shown.ShowNumber = false;
                               shown.EnterClass = enterClass_;
                               shown.OnFlipRequested =
                                   Callback<bool>([this](bool value) { HandleFlip(value); });
                               shown.OnGrade = Callback<StudyMark>(
                                   [this](StudyMark mark) { HandleGrade(mark); });
                           });
    });
}

void StudyCardDeck::RenderNavigation(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "study-deck__nav"}}, [&] {
        const auto previous = (*Loc)["StudyCards.Previous"];
        b.Element("button",
                  {{"type", "button"},
                   {"class", "study-deck__prev"},
                   {"title", previous},
                   {"aria-label", previous},
                   {"disabled", position_ == 0}},
                  [&] {
                      b.OnClick([this] { Prev(); });
                      b.Markup(PreviousIcon);
                  });
        b.Element("div",
                  {{"class", "study-deck__dots"},
                   {"role", "group"},
                   {"aria-label", (*Loc)("StudyCards.CardCount", OrderLength())}},
                  [&] {
                      // One dot per position in the pass. The position i drives the jump, while
                      // the mark is looked up through order_[i].
                      for (int i = 0; i < OrderLength(); ++i) {
                          const bool current = i == position_;
                          b.Element(
                              "button",
                              {{"type", "button"},
                               {"class", Classes("study-deck__dot",
                                                 {current ? "study-deck__dot--current" : "",
                                                  StudyCard::MarkClassOf(marks_[order_[i]])})},
                               {"aria-label", (*Loc)("StudyCards.Dot", i + 1)},
                               {"aria-current",
                                current ? std::optional<std::string>("true") : std::nullopt}},
                              [&] { b.OnClick([this, i] { GoTo(i); }); });
                      }
                  });
        const auto next = (*Loc)["StudyCards.Next"];
        // Unlike the previous button, this one is not disabled at the end, because from the last
        // card it opens the summary.
        b.Element("button",
                  {{"type", "button"},
                   {"class", "study-deck__next"},
                   {"title", next},
                   {"aria-label", next}},
                  [&] {
                      b.OnClick([this] { Next(); });
                      b.Markup(NextIcon);
                  });
    });
}

void StudyCardDeck::RenderList(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "study-deck__list"}}, [&] {
        // Walks cards_ rather than order_, so a review pass does not shorten the list, and i
        // serves as key, card index and mark index alike.
        for (int i = 0; i < static_cast<int>(cards_.size()); ++i) {
            b.Key(i).Component<StudyCard>([&](StudyCard& listed) {
                listed.Index = i;
                listed.Question = cards_[i].Question;
                listed.Answer = cards_[i].Answer;
                listed.Flipped = listReveals_.contains(i);
                listed.Mark = marks_[i];
                listed.ShowGrade = false;
                listed.ShowNumber = true;
                listed.EnterClass.clear();
                listed.OnFlipRequested =
                    Callback<bool>([this, i](bool value) { ToggleListCard(i, value); });
            });
        }
    });
}

}  // namespace Velmora::UI::Shared::Components::Chat
