// The level bar, the badge card, the showcase and the badge-earned dialog.
#include <gtest/gtest.h>

#include "ui/pages/EngagementRig.h"
#include "ui/pages/gamification/BadgeCard.h"
#include "ui/pages/gamification/BadgeEarnedModal.h"
#include "ui/pages/gamification/BadgeShowcase.h"
#include "ui/pages/gamification/LevelProgressBar.h"
#include "web/Names.h"

namespace Velmora::UI::Pages::Testing {
namespace {

using namespace UI::Shared::Components::Gamification;
using Velmora::Shared::Models::Gamification::BadgeEarnedResult;
using Velmora::Shared::Models::Gamification::BadgeProgressDTO;
using Velmora::Shared::Models::Gamification::UserGamificationProfileDTO;
namespace ScriptFunctions = Velmora::Names::ScriptFunctions;

class GamificationTest : public EngagementRig {
protected:
    // A missing style attribute reads as an empty text, but the element itself has to be on the
    // page.
    std::string Style(std::string_view selector) {
        return Page().Find(selector).GetAttribute("style").value_or("");
    }
};

TEST_F(GamificationTest, LevelBarFillsCapsAndWritesItsTextsInTheCulture) {
    // The fill is the share of the way from Min to Next: (150 - 100) / (350 - 100) is 20%. 400
    // would give 120% and is capped at 100%, while 90 gives -10 / 250, or -4%. With Min equal to
    // Next there is no span to divide by, so the bar is full and the footer names only the total.
    // Percentile 10 gets a class of its own, 25 the default one, and no percentile no chip.
    const struct {
        int Total, Min, Next;
        std::optional<int> Percentile;
        std::string Width, Footer, Chip;
    } cases[] = {
        {150, 100, 350, 10, "width: 20%", "150 / 350 XP", "percentile percentile--top10"},
        {400, 100, 350, 25, "width: 100%", "400 / 350 XP", "percentile percentile--default"},
        {90, 100, 350, std::nullopt, "width: -4%", "90 / 350 XP", ""},
        {500, 500, 500, std::nullopt, "width: 100%", "500 XP", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        // Find and TryFind must see only the bar of the current case, so the page of the case
        // before is dropped first.
        page.reset();
        UserGamificationProfileDTO profile;
        profile.TotalPoints = c.Total;
        profile.CurrentLevelMinPoints = c.Min;
        profile.PointsToNextLevel = c.Next;
        profile.PercentileTier = c.Percentile;
        profile.CurrentLevel = 3;
        profile.LevelTitle = " ";
        Page().Render<LevelProgressBar>([&](LevelProgressBar& bar) { bar.Profile = profile; });
        EXPECT_EQ(Style(".level-bar__fill"), c.Width);
        EXPECT_EQ(Page().Find(".level-bar__xp").TextContent(), c.Footer);
        auto* chip = Page().TryFind(".percentile");
        EXPECT_EQ(chip ? chip->GetAttribute("class").value() : "", c.Chip);
        EXPECT_EQ(Page().TryFind(".level-bar__title"), nullptr) << "a blank title shows no chip";
    }
    // This bar is rendered without a reset and joins the one from the last case, so the checks
    // below take the last match with back().
    Page().Render<LevelProgressBar>([](LevelProgressBar& bar) {
        bar.Profile.TotalPoints = 12345;
        bar.Profile.PointsToNextLevel = 20000;
        bar.Profile.LevelTitle = "Explorer";
    });
    // The expected text comes from the same localizer as the page's, so the grouping of 12345
    // follows the culture in force and is not fixed in the test.
    EXPECT_EQ(Page().FindAll(".level-bar__points").back()->TextContent(),
              std::string((*Service<BadgeVocabulary::Localizer>())("Level.Points", 12345)));
    EXPECT_EQ(Page().FindAll(".level-bar__title").back()->TextContent(), "Explorer");
}

TEST_F(GamificationTest, BadgeCardShowsProgressPointsOrMysteryAndChecksTheIconName) {
    BadgeProgressDTO badge;
    badge.BadgeKey = "first-question";
    badge.Name = "First";
    badge.Tier = "GOLD";
    // The name would break out of an attribute if it were written as it is. The card has to fall
    // back to the default icon class and show the symbol of the badge's category instead.
    badge.IconName = "\" onclick=\"x";
    badge.Category = "Community";
    badge.Threshold = 5;
    badge.CurrentProgress = 7;
    auto card = Page().Render<BadgeCard>([&](BadgeCard& c) { c.Badge = badge; });
    // 7 of 5 would be 140%, so the bar is capped at full, while the count below keeps the real
    // numbers.
    EXPECT_EQ(Style(".badge-card__fill"), "width: 100%");
    EXPECT_EQ(Page().Find(".badge-card__count").TextContent(), "7 / 5");
    // The tier arrives as "GOLD" but the class is in small letters, so the card changes the case
    // before it builds the class name.
    EXPECT_TRUE(Page().Find(".badge-card").HasClass("tier-gold"));
    EXPECT_TRUE(Page().Find(".badge-card").HasClass("locked"));
    EXPECT_TRUE(Page().Find(".badge-icon").HasClass("badge-icon--default"));
    EXPECT_EQ(Page().Find(".badge-icon").TextContent(), "🤝");
    Page().Click(Page().Find(".badge-card"));  // no host callback: nothing happens

    // A hidden badge that is not earned shows the mystery in place of its progress. The threshold
    // of 0 also checks that the percentage is 0 and not the result of a division by zero.
    badge.Threshold = 0;
    badge.IsHidden = true;
    Page().SetParameters(card, [&](BadgeCard& c) { c.Badge = badge; });
    EXPECT_NE(Page().TryFind(".badge-card__mystery"), nullptr);
    EXPECT_EQ(Page().TryFind(".badge-card__progress"), nullptr);
    EXPECT_EQ(card->GetProgressPercent(), 0.0);
    EXPECT_TRUE(Page().Find(".badge-card").HasClass("tier-gold"));

    // Being earned wins over being hidden: IsHidden is still set, yet the mystery goes. No date
    // was given, so there is no date line, only the points.
    badge.IsEarned = true;
    badge.PointsAwarded = 25;
    Page().SetParameters(card, [&](BadgeCard& c) { c.Badge = badge; });
    EXPECT_EQ(Page().TryFind(".badge-card__mystery"), nullptr);
    EXPECT_EQ(Page().TryFind(".badge-card__date"), nullptr);
    EXPECT_NE(Page().Find(".badge-card__points").TextContent().find("+25"), std::string::npos);
}

TEST_F(GamificationTest, BadgeCardOpensFromTheKeyboardAsFromThePointer) {
    BadgeProgressDTO badge;
    badge.BadgeKey = "first-question";
    int opened = 0;
    // The callback counts through a reference to opened, so the counter has to outlive the
    // rendered card.
    Page().Render<BadgeCard>([&](BadgeCard& c) {
        c.Badge = badge;
        c.OnBadgeClicked = Velmora::Components::EventCallback<BadgeProgressDTO>(
            [&](const BadgeProgressDTO&) { ++opened; });
    });
    const auto& card = Page().Find(".badge-card");
    EXPECT_EQ(card.GetAttribute("role"), "button");
    EXPECT_EQ(card.GetAttribute("tabindex"), "0") << "the keyboard reaches it";
    struct Case {
        std::string Key;
        int Opened;
    };
    // Opened is the running total after the key, not the result of that key alone: Enter makes 1,
    // the space bar 2, and the two other keys leave it at 2.
    for (const auto& c : {Case{"Enter", 1}, Case{" ", 2}, Case{"a", 2}, Case{"Escape", 2}}) {
        Velmora::Components::KeyboardEventArgs key;
        key.Key = c.Key;
        Page().KeyDown(card, key);
        EXPECT_EQ(opened, c.Opened) << "key '" << c.Key << "'";
    }
}

// The list is out of order on purpose for the sorting and filters below. c1a and c1b share
// category and tier order, so only a stable sort keeps them as sent; x1 has a category outside the
// known ones, c1b has a progress below zero, and h and c1a are hidden.
constexpr std::string_view kBadges = R"([
  {"badgeKey":"x1","category":"Unknown","tierOrder":1,"currentProgress":0},
  {"badgeKey":"c2","category":"Community","tierOrder":2,"currentProgress":3},
  {"badgeKey":"p1","category":"Platform","tierOrder":1,"isEarned":true},
  {"badgeKey":"c1a","category":"Community","tierOrder":1,"currentProgress":0,"isHidden":true},
  {"badgeKey":"c1b","category":"Community","tierOrder":1,"currentProgress":-1},
  {"badgeKey":"h","category":"Questions","tierOrder":1,"isHidden":true,"currentProgress":2}
])";

TEST_F(GamificationTest, ShowcaseOrdersStablyFiltersAndAsksForTheRetroactiveAwardOnce) {
    flags->Gamification = true;
    Answer("gamification/profile", {200, R"({"totalBadgesEarned":0,"goldBadges":2})"});
    Answer("gamification/badges", {200, std::string(kBadges)});
    // The award fails with 500, and the showcase has to carry on to the visit all the same.
    Answer("gamification/retroactive", {500, ""});
    Answer("gamification/visit", {200, R"({"badgeKey":"progress-explorer","name":"PE"})"});
    auto showcase = Page().Render<BadgeShowcase>();
    Page().RunUntilIdle();
    ASSERT_FALSE(showcase->IsLoading());
    std::vector<std::string> sequence;
    for (const auto& request : auth.Server->Requests()) {
        // Keeps the method and what follows the last slash, which is enough to tell the requests
        // apart.
        sequence.push_back(request.Method + " " + request.Uri.substr(request.Uri.rfind('/') + 1));
    }
    // Profile and badges are read at the start, again after the award and again after the visit,
    // since both can change them. The profile still has 0 badges in each answer, yet the award is
    // asked for once, so the reload must not trigger it again.
    EXPECT_EQ(sequence,
              (std::vector<std::string>{"GET profile", "GET badges", "POST retroactive",
                                        "GET profile", "GET badges", "POST visit-progress-page",
                                        "GET profile", "GET badges"}));
    // The badge that the visit earned is not shown by the showcase itself; it goes into the shared
    // queue that the badge dialog reads.
    std::optional<BadgeEarnedResult> queued;
    EXPECT_TRUE(
        Service<UI::Shared::Services::DataTransferService>()->TryDequeueBadgeNotification(queued));
    EXPECT_EQ(queued->BadgeKey, "progress-explorer");

    // Sets the filter and flattens the result into "category:key", so one comparison covers the
    // order of the categories and of the badges in them. The filter stays set after the call,
    // which the clicks below depend on.
    const auto keys = [&](std::string filter) {
        showcase->SetFilter(filter);
        std::vector<std::string> order;
        for (const auto& [category, badges] : showcase->GetFilteredCategories()) {
            for (const auto* badge : badges) order.push_back(category + ":" + badge->BadgeKey);
        }
        return order;
    };
    // Categories follow a fixed order with the unknown one last, although x1 came first in the
    // answer. Within Community, tier order 1 comes before 2, and c1a stays ahead of c1b.
    EXPECT_EQ(keys("all"),
              (std::vector<std::string>{"Platform:p1", "Questions:h", "Community:c1a",
                                        "Community:c1b", "Community:c2", "Unknown:x1"}));
    // Only c2 counts as in progress: h has progress 2 but is hidden, and the others are earned or
    // not above zero.
    EXPECT_EQ(keys("in-progress"), (std::vector<std::string>{"Community:c2"}));
    // Locked means a progress of exactly 0 and not earned. The hidden c1a is listed, while c1b
    // with -1 is in neither this filter nor the one above.
    EXPECT_EQ(keys("locked"), (std::vector<std::string>{"Community:c1a", "Unknown:x1"}));
    EXPECT_EQ(keys("earned"), (std::vector<std::string>{"Platform:p1"}));

    // A hidden, locked badge does not open; any other opens as a preview.
    int previews = 0;
    auto subscription =
        Service<UI::Shared::Services::DataTransferService>()->OnBadgePreviewRequested.Subscribe(
            [&](const BadgeProgressDTO&) { ++previews; });
    // The filter is still "earned", so the first badge is p1, which opens and makes the count 1.
    // Under "locked" the first is c1a, hidden and not earned, so the count stays there.
    showcase->HandleBadgeClicked(*showcase->GetFilteredCategories()[0].second[0]);
    keys("locked");
    showcase->HandleBadgeClicked(*showcase->GetFilteredCategories()[0].second[0]);
    EXPECT_EQ(previews, 1);
}

TEST_F(GamificationTest, ShowcaseWithTheSwitchOffLeavesForTheStartPageWithoutAsking) {
    Page().Render<BadgeShowcase>();
    Page().RunUntilIdle();
    EXPECT_EQ(navigation->History().back().Uri, "app://velmora/");
    EXPECT_TRUE(navigation->History().back().Options.ReplaceHistoryEntry);
    EXPECT_TRUE(auth.Server->Requests().empty());
}

TEST_F(GamificationTest, ShowcaseStopsLoadingWhateverTheFailure) {
    flags->Gamification = true;
    // An int is thrown, not a std::exception, so a handler for standard exceptions alone would
    // miss it and leave the page loading.
    auth.Server->SetResponder([](const SentRequest&) -> FakeAnswer { throw 7; });
    auto showcase = Page().Render<BadgeShowcase>();
    Page().RunUntilIdle();
    EXPECT_FALSE(showcase->IsLoading());
}

class BadgeDialogTest : public GamificationTest {
protected:
    std::shared_ptr<UI::Shared::Services::DataTransferService> Hub() {
        return Service<UI::Shared::Services::DataTransferService>();
    }
    // The name is copied from the badge's key and not from the parameter, which has been moved
    // from by then.
    static BadgeEarnedResult Earned(std::string key) {
        BadgeEarnedResult badge;
        badge.BadgeKey = std::move(key);
        badge.Name = badge.BadgeKey;
        return badge;
    }
    // Counts the openings since the start of the test, so the expected numbers add up over its
    // steps.
    std::size_t Opens() { return js->CallsTo(ScriptFunctions::ShowModal).size(); }
    // Closes the dialog and lets the pause run out; the last step then runs the work that the
    // timer released, which is what opens the next held badge.
    void Press() {
        Page().Click(Page().Find(".badge-dialog__ok"));
        Page().AdvanceTime(BadgeEarnedModal::NextBadgePause);
        Page().RunUntilIdle();
    }
};

TEST_F(BadgeDialogTest, ShowsQueuedBadgesOneAtATime300MsApartAndHoldsThemWhileAnAnswerStreams) {
    auto dialog = Page().Render<BadgeEarnedModal>();
    // One of the three is shown at once and leaves the queue, so two remain held.
    Hub()->EnqueueBadgeNotifications({Earned("a"), Earned("b"), Earned("c")});
    Page().RunUntilIdle();
    EXPECT_EQ(dialog->CurrentBadge()->BadgeKey, "a");
    EXPECT_EQ(dialog->HeldCount(), 2u);
    EXPECT_EQ(Opens(), 1u);

    // A plain click and not Press, because the state during the pause is what matters here. At 299
    // ms nothing may have opened; the one further millisecond brings the next badge.
    Page().Click(Page().Find(".badge-dialog__ok"));
    EXPECT_FALSE(dialog->CurrentBadge()) << "closed during the pause";
    EXPECT_EQ(js->CallsTo(ScriptFunctions::FindDialog).size(), 1u);
    Page().AdvanceTime(std::chrono::milliseconds(299));
    EXPECT_EQ(Opens(), 1u);
    Page().AdvanceTime(std::chrono::milliseconds(1));
    Page().RunUntilIdle();
    EXPECT_EQ(dialog->CurrentBadge()->BadgeKey, "b");
    EXPECT_EQ(Opens(), 2u);

    // The stream starts while b is still on display. Closing b therefore leaves c held even after
    // the pause, and d joins it, which makes two.
    Hub()->RaiseChatStreamStarted();
    Press();
    EXPECT_FALSE(dialog->CurrentBadge()) << "nothing opens while an answer streams";
    Hub()->EnqueueBadgeNotifications({Earned("d")});
    Page().RunUntilIdle();
    EXPECT_EQ(dialog->HeldCount(), 2u);
    // The end of the stream opens c without a further click or pause; d then follows in the usual
    // way. With a and b before them that makes four openings.
    Hub()->RaiseChatStreamEnded();
    Page().RunUntilIdle();
    EXPECT_EQ(dialog->CurrentBadge()->BadgeKey, "c");
    Press();
    EXPECT_EQ(dialog->CurrentBadge()->BadgeKey, "d");
    Press();
    EXPECT_FALSE(dialog->CurrentBadge());
    EXPECT_EQ(Opens(), 4u);

    Hub()->EnqueueBadgeNotifications({});
    Page().RunUntilIdle();
    EXPECT_FALSE(dialog->CurrentBadge());
}

TEST_F(BadgeDialogTest, PreviewsReplaceTheBadgeOnDisplayAndCelebrateEarnedOnesByTier) {
    auto dialog = Page().Render<BadgeEarnedModal>();
    // Opening fails from here on, which must not cost the member the badge: it stays current
    // although the script call went wrong.
    js->Setup(std::string(ScriptFunctions::ShowModal)).Fails("no dialog");
    Hub()->EnqueueBadgeNotifications({Earned("a"), Earned("b")});
    Page().RunUntilIdle();
    EXPECT_EQ(dialog->CurrentBadge()->BadgeKey, "a") << "a failed open keeps the badge";

    BadgeProgressDTO locked;
    locked.BadgeKey = "l";
    locked.Threshold = 4;
    locked.CurrentProgress = 1;
    // The preview takes the place of a, which does not go back to the queue, while b stays held.
    // That is why the count is 1 after the preview has been closed. The bar shows 1 of 4 as 25%.
    Hub()->RequestBadgePreview(locked);
    Page().RunUntilIdle();
    EXPECT_FALSE(dialog->CurrentBadge()) << "the earned badge on display is dropped";
    EXPECT_EQ(Style(".badge-dialog__fill"), "width: 25%");
    EXPECT_EQ(Page().Find(".badge-dialog__header").TextContent(), Text("BadgeDialog.LockedHeader"));
    EXPECT_EQ(Page().Find(".badge-dialog__ok").TextContent(), Text("Common.Close"));
    Press();
    EXPECT_FALSE(dialog->PreviewBadge());
    EXPECT_FALSE(dialog->CurrentBadge()) << "closing a preview shows no held badge";
    EXPECT_EQ(dialog->HeldCount(), 1u);

    // The odd spelling checks that the tier is compared without regard to case. Each tier has its
    // own function, so the count of 1 for gold also shows that platinum did not call the smaller
    // celebration as well.
    const std::pair<std::string, std::string_view> tiers[] = {
        {"PlAtInUm", ScriptFunctions::CelebrateGrandBadge},
        {"gold", ScriptFunctions::CelebrateBadge}};
    for (const auto& [tier, function] : tiers) {
        BadgeProgressDTO earned;
        earned.BadgeKey = "e";
        earned.IsEarned = true;
        earned.Tier = tier;
        Hub()->RequestBadgePreview(earned);
        Page().RunUntilIdle();
        EXPECT_EQ(js->CallsTo(function).size(), 1u) << tier;
    }
}

TEST_F(BadgeDialogTest, ALevelUpShowsTheLevelAndItsTitleOnlyWithATitle) {
    Page().Render<BadgeEarnedModal>();
    auto badge = Earned("a");
    badge.LeveledUp = true;
    badge.NewLevel = 5;
    Hub()->EnqueueBadgeNotifications({badge});
    Page().RunUntilIdle();
    EXPECT_EQ(Page().TryFind(".badge-dialog__level-up"), nullptr);
    // The first badge has to be closed before the second is queued, or the second would only be
    // held and the dialog would still show the one without a title.
    Press();
    badge.NewLevelTitle = "Practitioner";
    Hub()->EnqueueBadgeNotifications({badge});
    Page().RunUntilIdle();
    EXPECT_EQ(Page().Find(".badge-dialog__level-up").TextContent(),
              std::string((*Service<BadgeVocabulary::Localizer>())("BadgeDialog.LevelUp", 5,
                                                                   "Practitioner")));
}

TEST_F(BadgeDialogTest, ALevelUpWithoutItsLevelWritesNoZero) {
    Page().Render<BadgeEarnedModal>();
    // NewLevel is left unset here, unlike in the test above, although the badge has both the flag
    // and a title. The line still appears, but with its level and title left out, so no made-up
    // number is shown.
    auto badge = Earned("a");
    badge.LeveledUp = true;
    badge.NewLevelTitle = "Practitioner";
    Hub()->EnqueueBadgeNotifications({badge});
    Page().RunUntilIdle();
    EXPECT_EQ(Page().Find(".badge-dialog__level-up").TextContent(),
              std::string((*Service<BadgeVocabulary::Localizer>())("BadgeDialog.LevelUp", "", "")));
}

}  // namespace
}  // namespace Velmora::UI::Pages::Testing
