// The feature toggle cards: one change at a time, the new token and a full reload after an
// accepted change, nothing after a refused one.
#include <gtest/gtest.h>

#include "ui/pages/GamificationToggleCard.h"
#include "ui/pages/PagesRig.h"
#include "ui/pages/PersonaPromptingToggleCard.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages::Testing {
namespace {

using UI::Shared::Components::Settings::GamificationToggleCard;
using UI::Shared::Components::Settings::PersonaPromptingToggleCard;
using Velmora::Components::ChangeEventArgs;

// Builds the event by hand, so tests can call the card's handler directly, also with a text value
// that a checkbox change would not carry.
ChangeEventArgs Changed(std::variant<std::string, bool> value) {
    ChangeEventArgs e;
    e.Value = std::move(value);
    return e;
}

class ToggleCardTest : public PagesRig {
protected:
    ToggleCardTest() {
        // The token's claim turns the toggle on, and the host flag below makes the card visible at
        // all. Both are needed for tests to start from a checked box.
        SignIn(R"("gamification_enabled":"true")");
        flags->Gamification = true;
        navigation->NavigateTo("settings");
    }
    std::string Toggle() { return "#" + std::string(Names::ElementIds::GamificationToggle); }
};

TEST_F(ToggleCardTest, AnAcceptedChangeStoresTheNewTokenAndReloadsTheWholePage) {
    // Carries the opposite claim of the first token, so the stored token can be told apart and
    // agrees with the switched-off card.
    const std::string newToken = SharedTesting::MakeToken(R"("gamification_enabled":"false")");
    Answer("settings/gamification-enabled", 200, R"({"accessToken":")" + newToken + R"("})");
    auto card = Page().Render<GamificationToggleCard>();
    EXPECT_TRUE(Page().Find(Toggle()).Checked());
    Page().Change(Page().Find(Toggle()), false);
    EXPECT_EQ(RequestsTo("settings/gamification-enabled").at(0).Body, R"({"enabled":false})");
    EXPECT_EQ(auth.Store->Snapshot().AccessToken, newToken);
    EXPECT_FALSE(card->IsEnabled());
    ASSERT_FALSE(navigation->History().empty());
    EXPECT_EQ(navigation->History().back().Uri, "app://velmora/settings");
    // Same address as before, so without the forced load the navigation would not amount to a
    // reload of the whole page.
    EXPECT_TRUE(navigation->History().back().Options.ForceLoad);
}

TEST_F(ToggleCardTest, ARefusedChangeKeepsTheValueAndAChangeWhileBusyIsDropped) {
    Answer("settings/gamification-enabled", 403);
    auto card = Page().Render<GamificationToggleCard>();
    const auto historyBefore = navigation->History().size();
    // The first change is still waiting for the server when the second arrives.
    card->RunDetached([card] { return card->OnToggleChanged(Changed(false)); }, "first change");
    // Checked before RunUntilIdle, while the first change is still under way. Running the page to
    // idle earlier would finish it, and the second change would no longer meet a busy card.
    EXPECT_TRUE(Page().Find(Toggle()).HasAttribute("disabled"));
    card->RunDetached([card] { return card->OnToggleChanged(Changed(false)); }, "second change");
    Page().RunUntilIdle();
    // One request for two changes: the second was dropped, not queued until the first had ended.
    EXPECT_EQ(RequestsTo("settings/gamification-enabled").size(), 1u);
    EXPECT_TRUE(card->IsEnabled());
    EXPECT_FALSE(Page().Find(Toggle()).HasAttribute("disabled"));
    // A refusal must not reload the page, so the history has not grown.
    EXPECT_EQ(navigation->History().size(), historyBefore);
}

TEST_F(ToggleCardTest, AChangeWithoutABooleanSendsFalse) {
    Answer("settings/gamification-enabled", 403);
    auto card = Page().Render<GamificationToggleCard>();
    // The text "on" is not read as true. The refusal set above does not matter here, since the
    // request's body is recorded either way.
    card->RunDetached([card] { return card->OnToggleChanged(Changed(std::string("on"))); },
                      "change");
    Page().RunUntilIdle();
    EXPECT_EQ(RequestsTo("settings/gamification-enabled").at(0).Body, R"({"enabled":false})");
}

TEST_F(ToggleCardTest, TheGamificationCardIsEmptyWhileTheHostHidesGamification) {
    // The claim in the token still says "true", so this shows that the host's flag alone is enough
    // to hide the card.
    flags->Gamification = false;
    Page().Render<GamificationToggleCard>();
    EXPECT_EQ(Page().TryFind(Toggle()), nullptr);
}

TEST_F(ToggleCardTest, PersonaLabelsMatchTheCodeExactly) {
    // The comparison is exact: "Physician" with a capital is an unknown code and falls back to
    // "General", as do an empty and a missing one.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"physician", "physician"},
        {"nurse_practitioner", "Nurse practitioner"},
        {"pharmacist", "pharmacist"},
        {"Physician", "General"},
        {"", "General"},
        {std::nullopt, "General"},
    };
    for (const auto& [code, label] : cases) {
        EXPECT_EQ(PersonaPromptingToggleCard::FriendlyLabel(code), label)
            << code.value_or("(none)");
    }
}

}  // namespace
}  // namespace Velmora::Desktop::Components::Pages::Testing
