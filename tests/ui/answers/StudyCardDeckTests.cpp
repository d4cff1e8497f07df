/*
 * Drives the study card deck as a reader would: renders markdown, then clicks, presses keys and
 * moves pointers, and reads the outcome from the page, the recorded engagement events and the
 * script calls. Going past the last card opens the summary, from which a review pass or a fresh
 * start follows. Marks belong to the cards of the whole deck and are shared by the deck view, the
 * list view and the review pass. Rendered decks stay on the page, so a test that shows several
 * removes the earlier one or picks elements of the last.
 */
#include <gtest/gtest.h>

#include <string>

#include "components/interop/InteropProtocol.h"
#include "ui/answers/AnswersFixture.h"
#include "ui/answers/StudyCardDeck.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using Velmora::Components::InteropProtocol;
using Velmora::Components::KeyboardEventArgs;
using Velmora::Components::PointerEventArgs;

// "**Q1:** Question 1\n**A1:** Answer 1\n…" with `count` cards.
std::string Deck(int count) {
    // The opening sentence belongs to no card and shows that a deck may have text before its first
    // question.
    std::string text = "Study these.\n\n";
    for (int i = 1; i <= count; ++i) {
        const auto n = std::to_string(i);
        text += "**Q" + n + ":** Question " + n + "\n**A" + n + ":** Answer " + n + "\n\n";
    }
    return text;
}

class StudyCardDeckTest : public Answers::Testing::AnswersFixture {
protected:
    // Goes back to English when a test ends in a right-to-left culture. This body runs before the
    // base fixture is destroyed, so the page and the localization can still be used here.
    ~StudyCardDeckTest() override {
        if (localization->IsRightToLeft()) UseCulture("en");
    }

    // Adds a new deck beside those already shown. To change the text of an existing deck, use
    // SetParameters on the returned pointer instead. The message id 77 is what the attribute and
    // event checks expect.
    std::shared_ptr<StudyCardDeck> Show(const std::string& markdown) {
        return page->Render<StudyCardDeck>([&](StudyCardDeck& deck) {
            deck.Markdown = markdown;
            deck.MessageId = 77;
        });
    }

    // Setting the culture is asynchronous, so the page's dispatcher runs until it is done; a deck
    // shown afterwards gets the new reading direction.
    void UseCulture(const char* code) {
        page->Dispatcher().RunUntilComplete(localization->SetCultureAsync(code));
    }

    std::string Progress() { return page->Find(".study-deck__progress").TextContent(); }
    // The shown card's question, or nothing when no card is shown.
    std::string ShownQuestion() {
        // The question is read from the text attribute handed to the markdown element. TryFind is
        // used because the summary and the list view have no stage.
        auto* card =
            page->TryFind(".study-deck__stage .study-card__face--question velmora-markdown");
        return card ? card->GetAttribute("text").value_or("") : std::string();
    }
    bool ShownFlipped() {
        return page->Find(".study-deck__stage .study-card").HasClass("study-card--flipped");
    }

    void Reveal() { page->Click(page->Find(".study-deck__stage .study-card__reveal")); }
    void Grade(const char* which) {
        page->Click(page->Find(std::string(".study-deck__stage .study-card__grade--") + which));
    }
    void Key(const char* key) {
        // The key goes to the reveal button, which is also where the deck puts the focus after a
        // move.
        KeyboardEventArgs args;
        args.Key = key;
        page->KeyDown(page->Find(".study-deck__stage .study-card__reveal"), args);
    }
    void Pointer(const char* type, const char* pointerType, double x, double y) {
        PointerEventArgs args;
        args.PointerType = pointerType;
        args.ClientX = x;
        args.ClientY = y;
        page->Dispatch(page->Find(".study-deck__stage .study-card"), type, args);
    }
    // Presses at (200, 100) and releases at an offset from there. A negative dx is a movement to
    // the left and a positive dy one downwards.
    void Swipe(const char* pointerType, double dx, double dy) {
        Pointer("pointerdown", pointerType, 200, 100);
        Pointer("pointerup", pointerType, 200 + dx, 100 + dy);
    }
    std::size_t FocusCalls() { return js->CallsTo(InteropProtocol::FocusFunction).size(); }
};

TEST_F(StudyCardDeckTest, TextWithoutCardsIsAnOrdinaryAnswer) {
    // A question without its answer does not make a card, so that text is shown as ordinary
    // markdown, just like plain and empty text.
    for (const char* text : {"Plain answer.", "**Q1:** only a question", ""}) {
        auto deck = Show(text);
        EXPECT_EQ(page->TryFind(".study-deck"), nullptr) << text;
        const auto& markdown = page->Find("velmora-markdown");
        EXPECT_EQ(markdown.GetAttribute("text"), text);
        EXPECT_EQ(markdown.GetAttribute("streaming"), "false");
        EXPECT_EQ(markdown.GetAttribute("message-id"), "77");
        // Without this, the next round's Find could meet the markdown element of the earlier text.
        page->Remove(*deck);
    }
}

TEST_F(StudyCardDeckTest, GradingEveryCardLeadsToTheSummaryAndAReviewPassOverTheReviewCards) {
    Show(Deck(5));
    EXPECT_EQ(page->Find(".study-deck").GetAttribute("data-message-id"), "77");
    EXPECT_EQ(Progress(), "Card 1 of 5");
    EXPECT_EQ(ShownQuestion(), "Question 1");
    EXPECT_FALSE(ShownFlipped());
    EXPECT_EQ(page->Find(".study-card__face--answer").GetAttribute("aria-hidden"), "true");
    EXPECT_TRUE(page->Find(".study-card__face--answer").HasAttribute("inert"));

    Reveal();
    EXPECT_TRUE(ShownFlipped());
    EXPECT_EQ(page->Find(".study-card__face--question").GetAttribute("aria-hidden"), "true");
    EXPECT_EQ(page->Find(".study-card__grade--known").GetAttribute("tabindex"), "0");
    ASSERT_EQ(engagement->Events.size(), 1u);
    EXPECT_EQ(engagement->Events[0].EventType, "study_card_reveal");
    EXPECT_EQ(engagement->Events[0].MessageId, 77);
    // Cards are counted from 0 in the events but from 1 on the page, so the target "0" is the card
    // shown as "Card 1 of 5".
    EXPECT_EQ(engagement->Events[0].TargetKey, "0");
    EXPECT_EQ(engagement->Events[0].PayloadJson, R"({"View":"deck"})");

    // A grade also moves on to the next card and needs no reveal first: only card 1 was flipped.
    // Cards 1, 3 and 4 end up known, 2 and 5 to review, and the fifth grade leads to the summary.
    for (const char* grade : {"known", "review", "known", "known", "review"}) Grade(grade);
    EXPECT_EQ(engagement->Events.back().EventType, "study_card_grade");
    EXPECT_EQ(engagement->Events.back().TargetKey, "review");
    EXPECT_EQ(engagement->Events.back().PayloadJson, R"({"Card":4,"ReviewPass":false})");
    EXPECT_EQ(page->TryFind(".study-deck__stage"), nullptr);
    EXPECT_EQ(Progress(), "Cards: 5");
    EXPECT_EQ(page->Find(".study-deck__summary-counts").TextContent(), "Known: 3 · To review: 2");
    // The label and the count are joined in the text content without a blank between them.
    EXPECT_EQ(page->Find(".study-deck__review-again").TextContent(), "Review again2");

    page->Click(page->Find(".study-deck__review-again"));
    EXPECT_EQ(page->Find(".study-deck__review-badge").TextContent(), "Review pass");
    EXPECT_EQ(Progress(), "Card 1 of 2");
    EXPECT_EQ(page->FindAll(".study-deck__dot").size(), 2u);
    EXPECT_EQ(ShownQuestion(), "Question 2");
    // The mark from the first pass stays on the card until it is graded again.
    EXPECT_TRUE(page->Find(".study-card").HasClass("study-mark--review"));
    EXPECT_EQ(page->Find(".study-card__badge").TextContent(), "Review");

    Grade("known");
    EXPECT_EQ(engagement->Events.back().TargetKey, "known");
    // Card is the position in the whole deck, not in the pass: question 2 is first in the pass but
    // has index 1 in the deck.
    EXPECT_EQ(engagement->Events.back().PayloadJson, R"({"Card":1,"ReviewPass":true})");
    EXPECT_EQ(Progress(), "Card 2 of 2");
    EXPECT_EQ(ShownQuestion(), "Question 5");
    Grade("review");
    // The counts are over all cards, not only those of the pass.
    EXPECT_EQ(page->Find(".study-deck__summary-counts").TextContent(), "Known: 4 · To review: 1");

    // Starting over ends the review pass and clears the marks, so all five cards are in play
    // again.
    page->Click(page->Find(".study-deck__start-over"));
    EXPECT_EQ(page->TryFind(".study-deck__review-badge"), nullptr);
    EXPECT_EQ(Progress(), "Card 1 of 5");
    EXPECT_TRUE(page->FindAll(".study-mark--known, .study-mark--review").empty());
}

TEST_F(StudyCardDeckTest, SummaryOffersNoReviewWithoutReviewCardsAndNoCountsWithoutGrades) {
    Show(Deck(2));
    Grade("known");
    Grade("known");
    EXPECT_EQ(page->TryFind(".study-deck__review-again"), nullptr);
    EXPECT_EQ(page->Find(".study-deck__summary-counts").TextContent(), "Known: 2 · To review: 0");

    Show(Deck(2));  // a second deck, never graded: Next walks past the last card
    // The first deck is still on the page in its summary, so back() picks the button of the second
    // one.
    page->Click(*page->FindAll(".study-deck__next").back());
    page->Click(*page->FindAll(".study-deck__next").back());
    // Both decks now show a summary, but the single counts element belongs to the graded one.
    EXPECT_EQ(page->FindAll(".study-deck__summary-counts").size(), 1u);
}

TEST_F(StudyCardDeckTest, NavigationButtonsDotsAndFocus) {
    Show(Deck(3));
    EXPECT_EQ(FocusCalls(), 0u);  // showing the deck takes no focus
    auto& prev = page->Find(".study-deck__prev");
    EXPECT_TRUE(prev.HasAttribute("disabled"));
    // A click on the disabled button must not move before the first card.
    page->Click(prev);
    EXPECT_EQ(Progress(), "Card 1 of 3");

    const auto dots = page->FindAll(".study-deck__dot");
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(dots[0]->GetAttribute("aria-current"), "true");
    EXPECT_FALSE(dots[1]->HasAttribute("aria-current"));
    EXPECT_EQ(dots[2]->GetAttribute("aria-label"), "Card 3");
    Reveal();
    // A jump turns the new card to its question side, even though the card left behind was
    // flipped. The direction of the entry animation follows from the positions, here from 1 to 3
    // and so forward.
    page->Click(*dots[2]);
    EXPECT_EQ(ShownQuestion(), "Question 3");
    EXPECT_FALSE(ShownFlipped());
    EXPECT_TRUE(page->Find(".study-card").HasClass("study-card--enter-forward"));
    EXPECT_TRUE(page->FindAll(".study-deck__dot")[2]->HasClass("study-deck__dot--current"));
    // One call in total means that the jump moved the focus and the reveal before it did not.
    ASSERT_EQ(FocusCalls(), 1u);
    const auto focus = js->CallsTo(InteropProtocol::FocusFunction)[0];
    EXPECT_EQ(focus.ElementArgument(0),
              page->Find(".study-deck__stage .study-card__reveal").Reference());
    EXPECT_TRUE(focus.Argument<bool>(1));  // without scrolling

    page->Click(page->Find(".study-deck__prev"));
    EXPECT_EQ(ShownQuestion(), "Question 2");
    EXPECT_TRUE(page->Find(".study-card").HasClass("study-card--enter-backward"));

    page->Click(page->Find(".study-deck__next"));
    page->Click(page->Find(".study-deck__next"));
    EXPECT_EQ(page->TryFind(".study-deck__stage"), nullptr);  // past the last card: the summary
    // The count is taken here so that the check at the end covers just the two key presses in the
    // summary.
    const auto focusBeforeSummaryKeys = FocusCalls();
    KeyboardEventArgs right;
    right.Key = std::string("ArrowRight");
    page->KeyDown(page->Find(".study-deck__start-over"), right);
    EXPECT_EQ(page->TryFind(".study-deck__stage"), nullptr);
    KeyboardEventArgs left;
    left.Key = "ArrowLeft";
    // Nothing lies after the summary, so the right arrow did nothing, while the left arrow goes
    // back to the last card and puts the focus on it again.
    page->KeyDown(page->Find(".study-deck__start-over"), left);
    EXPECT_EQ(ShownQuestion(), "Question 3");
    EXPECT_EQ(FocusCalls(), focusBeforeSummaryKeys + 1);
}

TEST_F(StudyCardDeckTest, FocusFailureIsIgnored) {
    // The failure is set up before the deck is shown, so the first focus call already meets it.
    // The move to the next card must still take place.
    js->Setup(std::string(InteropProtocol::FocusFunction)).Fails("gone");
    Show(Deck(2));
    page->Click(page->Find(".study-deck__next"));
    EXPECT_EQ(ShownQuestion(), "Question 2");
    EXPECT_TRUE(page->Errors().empty());
}

TEST_F(StudyCardDeckTest, ArrowKeysFollowTheReadingDirection) {
    struct Case {
        const char* culture;
        const char* key;
        const char* expectedQuestion;  // starting from card 2 of 3
    };
    // Key names are matched with their exact case, so "arrowright" does nothing. In Arabic the two
    // arrows trade places: right goes back to card 1 and left on to card 3.
    const Case cases[] = {
        {"en", "ArrowRight", "Question 3"}, {"en", "ArrowLeft", "Question 1"},
        {"en", "Enter", "Question 2"},      {"en", "arrowright", "Question 2"},
        {"ar", "ArrowRight", "Question 1"}, {"ar", "ArrowLeft", "Question 3"},
    };
    for (const auto& c : cases) {
        UseCulture(c.culture);
        auto deck = Show(Deck(3));
        // Card 2 of 3 has a neighbour on both sides, so a step either way shows and differs from
        // no step at all.
        page->Click(page->Find(".study-deck__next"));
        Key(c.key);
        EXPECT_EQ(ShownQuestion(), c.expectedQuestion) << c.culture << " " << c.key;
        page->Remove(*deck);
    }
}

TEST_F(StudyCardDeckTest, OnlyAWideEnoughTouchMovementSwipes) {
    struct Case {
        const char* name;
        const char* culture;
        const char* pointerType;
        double dx;
        double dy;
        const char* expectedQuestion;  // starting from card 2 of 3
    };
    // A swipe needs at least 48 across, and clearly more across than down: 48 to 32 is 1.5 to 1
    // and counts, 60 to 41 is about 1.46 to 1 and does not. The pointer type is compared without
    // regard to case, and mouse and pen do not swipe however far they move. In Arabic the
    // directions are mirrored as for the arrow keys.
    const Case cases[] = {
        {"48 to the left", "en", "touch", -48, 0, "Question 3"},
        {"48 across, 32 down", "en", "touch", -48, 32, "Question 3"},
        {"47 to the left", "en", "touch", -47, 0, "Question 2"},
        {"60 across, 41 down", "en", "touch", -60, 41, "Question 2"},
        {"to the right", "en", "touch", 60, -10, "Question 1"},
        {"pointer type in capitals", "en", "Touch", -60, 0, "Question 3"},
        {"mouse", "en", "mouse", -200, 0, "Question 2"},
        {"pen", "en", "pen", -200, 0, "Question 2"},
        {"right to left, to the left", "ar", "touch", -60, 0, "Question 1"},
        {"right to left, to the right", "ar", "touch", 60, 0, "Question 3"},
    };
    for (const auto& c : cases) {
        UseCulture(c.culture);
        auto deck = Show(Deck(3));
        page->Click(page->Find(".study-deck__next"));
        Swipe(c.pointerType, c.dx, c.dy);
        EXPECT_EQ(ShownQuestion(), c.expectedQuestion) << c.name;
        page->Remove(*deck);
    }
}

TEST_F(StudyCardDeckTest, TheClickEndingASwipeDoesNotFlipButTheNextTapDoes) {
    Show(Deck(3));
    Swipe("touch", -80, 0);
    EXPECT_EQ(ShownQuestion(), "Question 2");
    // Browsers can send a click after a touch ends. Here it would land on the card just reached
    // and flip it, so the deck has to swallow it.
    Reveal();  // the click the swipe produced
    EXPECT_FALSE(ShownFlipped());
    // A new press lifts that suppression. Moving 2 across is far below a swipe, so the click that
    // follows is an ordinary tap.
    Pointer("pointerdown", "touch", 10, 10);
    Pointer("pointerup", "touch", 12, 10);
    Reveal();
    EXPECT_TRUE(ShownFlipped());

    // A cancelled pointer ends the gesture: its pointer-up is no swipe.
    Pointer("pointerdown", "touch", 200, 100);
    page->Dispatch(page->Find(".study-deck__stage .study-card"), "pointercancel",
                   Velmora::Components::EventArgs{});
    // From 200 to 20 is 180 to the left, which would be a swipe had the press not been cancelled.
    Pointer("pointerup", "touch", 20, 100);
    EXPECT_EQ(ShownQuestion(), "Question 2");
}

TEST_F(StudyCardDeckTest, SameTextKeepsTheStateAndAnyChangeResetsIt) {
    auto deck = Show(Deck(3));
    page->Click(page->Find(".study-deck__next"));
    Reveal();
    // After this grade the deck stands on card 3 and card 2 is marked for review; both are checked
    // again below.
    Grade("review");
    page->Click(*page->FindAll(".study-deck__view")[1]);
    EXPECT_TRUE(page->FindAll(".study-deck__view")[1]->HasClass("study-deck__view--active"));

    // A new string with equal content must count as unchanged: the list view, the mark and the
    // position all survive.
    page->SetParameters(deck, [](StudyCardDeck& d) { d.Markdown = Deck(3); });
    EXPECT_EQ(page->FindAll(".study-deck__list .study-card").size(), 3u);
    EXPECT_EQ(page->FindAll(".study-mark--review").size(), 1u);
    page->Click(*page->FindAll(".study-deck__view")[0]);
    EXPECT_EQ(Progress(), "Card 3 of 3");

    // A trailing blank leaves the cards as they were, yet the state is reset, because the text is
    // what is compared and not the cards in it. The view goes back to the deck as well.
    page->SetParameters(deck, [](StudyCardDeck& d) { d.Markdown = Deck(3) + " "; });
    EXPECT_EQ(Progress(), "Card 1 of 3");
    EXPECT_TRUE(page->FindAll(".study-mark--review").empty());
    EXPECT_EQ(page->FindAll(".study-deck__view")[0]->GetAttribute("aria-pressed"), "true");
}

TEST_F(StudyCardDeckTest, ListViewShowsEveryCardNumberedAndCountsEachReveal) {
    auto deck = Show(Deck(5));
    Grade("known");
    Grade("review");
    Grade("known");
    Grade("known");
    Grade("review");
    page->Click(page->Find(".study-deck__review-again"));
    // Drops the events of the grading above, so that the count further down covers just the list.
    engagement->Events.clear();

    page->Click(*page->FindAll(".study-deck__view")[1]);
    EXPECT_EQ(page->FindAll(".study-deck__view")[1]->GetAttribute("aria-pressed"), "true");
    EXPECT_EQ(page->FindAll(".study-deck__view")[0]->GetAttribute("aria-pressed"), "false");
    EXPECT_EQ(Progress(), "Cards: 5");
    const auto cards = page->FindAll(".study-deck__list .study-card");
    ASSERT_EQ(cards.size(), 5u);  // all cards, although the pass holds two
    EXPECT_EQ(cards[4]->QuerySelector(".study-card__number")->TextContent(), "5");
    EXPECT_TRUE(cards[1]->HasClass("study-mark--review"));
    EXPECT_EQ(page->FindAll(".study-deck__list .study-card__grades").size(), 0u);
    KeyboardEventArgs right;
    right.Key = std::string("ArrowRight");
    page->KeyDown(*cards[0], right);  // keys do nothing in the list

    // The buttons are looked up anew on each call, since a click renders the list again. Index 3
    // is the fourth card, which matches the event target "3".
    auto reveal = [&] { page->Click(*page->FindAll(".study-deck__list .study-card__reveal")[3]); };
    reveal();
    EXPECT_TRUE(page->FindAll(".study-deck__list .study-card")[3]->HasClass("study-card--flipped"));
    page->Click(*page->FindAll(".study-deck__list .study-card__back")[3]);
    EXPECT_FALSE(
        page->FindAll(".study-deck__list .study-card")[3]->HasClass("study-card--flipped"));
    reveal();
    // Two reveals give two events, so a repeated reveal is counted again, while turning the card
    // back and the arrow key add none.
    ASSERT_EQ(engagement->Events.size(), 2u);
    for (const auto& event : engagement->Events) {
        EXPECT_EQ(event.EventType, "study_card_reveal");
        EXPECT_EQ(event.TargetKey, "3");
        EXPECT_EQ(event.PayloadJson, R"({"View":"list"})");
    }

    page->Click(*page->FindAll(".study-deck__view")[0]);
    EXPECT_EQ(Progress(), "Card 1 of 2");  // the review pass goes on where it was
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
