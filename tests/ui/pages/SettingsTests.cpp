// The settings page: profile, platform sections, theme, window options, the sign-out that must
// work whatever the server does, and the account deletion dialogs.
#include <gtest/gtest.h>

#include "ui/pages/PagesRig.h"
#include "ui/pages/Settings.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages::Testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kClaims = R"("name":"Ada Lovelace","email":"ada@example.org")";

class SettingsTest : public PagesRig {
protected:
    // The page picks up session, tray, theme and culture as it opens, so tests set these up first
    // and open a new page to see a change in them.
    std::shared_ptr<Settings> Open() { return Page().Render<Settings>(); }
    void WithTray(std::shared_ptr<SharedServices::ISystemTrayService> tray) {
        // Must run before the page looks the tray up. Tests that skip it exercise the page without
        // any tray.
        services.AddSingleton<SharedServices::ISystemTrayService>(std::move(tray));
    }
};

TEST_F(SettingsTest, ShowsTheProfileTheDesktopSectionsAndTheShortVersion) {
    SignIn(kClaims);
    auto tray = std::make_shared<FakeTray>();
    // Set to true because a page without a tray shows the box unchecked; a checked box therefore
    // proves that the tray was asked.
    tray->StartEnabled = true;
    WithTray(tray);
    js->Setup(std::string(Names::ScriptFunctions::ReadTheme))
        .Returns(std::string(Settings::DarkTheme));
    Open();
    auto& page = Page();
    EXPECT_EQ(page.Find(".settings-name").TextContent(), "Ada Lovelace");
    EXPECT_EQ(page.Find(".settings-email").TextContent(), "ada@example.org");
    // This client's desktop row: localized texts, start at login as the system reports it, no
    // hide-at-login row without a status icon, no account deletion.
    const auto& start = page.Find("#" + std::string(Names::ElementIds::StartAtLoginCheckbox));
    EXPECT_TRUE(start.Checked());
    EXPECT_NE(page.Find(".settings-window").TextContent().find("Start at login"),
              std::string::npos);
    EXPECT_EQ(page.TryFind("#" + std::string(Names::ElementIds::HideAtLoginCheckbox)), nullptr);
    EXPECT_NE(page.TryFind(".settings-updates"), nullptr);
    EXPECT_EQ(page.TryFind(".settings-delete"), nullptr);
    EXPECT_EQ(page.Find(".theme-button--active").GetAttribute("data-theme"), "dark");
    EXPECT_EQ(page.Find(".settings-version").TextContent(), "Version 2.1.5");
    EXPECT_EQ(page.DocumentTitle(), "Settings | Velmora");
}

TEST_F(SettingsTest, TheWindowRowsAreLocalizedAndHidingIsOfferedWithAStatusIcon) {
    SignIn(kClaims);
    auto tray = std::make_shared<FakeTray>();
    tray->StatusIcon = true;
    WithTray(tray);
    // The culture is switched before the page opens, so its first render has to be Spanish
    // already, without help from the culture event.
    Runtime::FireAndForget(
        Service<UI::Shared::Services::ILocalizationService>()->SetCultureAsync("es"), "Spanish");
    Open();
    const auto window = Page().Find(".settings-window").TextContent();
    EXPECT_NE(window.find("Iniciar al iniciar sesión"), std::string::npos) << window;
    const auto& hide = Page().Find("#" + std::string(Names::ElementIds::HideAtLoginCheckbox));
    // Checked because the fake tray starts with MinimizeEnabled set to true.
    EXPECT_TRUE(hide.Checked());
}

TEST_F(SettingsTest, SitsInThePagesContainerAndItsThemeButtonsSayWhichIsOn) {
    SignIn(kClaims);
    js->Setup(std::string(Names::ScriptFunctions::ReadTheme))
        .Returns(std::string(Settings::LightTheme));
    Open();
    EXPECT_NE(Page().TryFind(".velmora-page.settings-page"), nullptr)
        << "the container class of the other pages";
    // The buttons that are off must say "false" outright; a missing attribute would fail the
    // comparison as well.
    for (const auto* button : Page().FindAll(".theme-button")) {
        EXPECT_EQ(button->GetAttribute("aria-pressed"),
                  button->GetAttribute("data-theme") == "light" ? "true" : "false");
    }
}

TEST_F(SettingsTest, NotSignedInShowsOnlyTheSpinner) {
    // A store built without arguments holds no tokens. The page then shows the same spinner text
    // as during a sign-out.
    auth.Store = std::make_shared<SharedTesting::FakeTokenStorage>();
    Open();
    EXPECT_EQ(Page().TryFind(".settings-page"), nullptr);
    EXPECT_NE(Page().Html().find("Signing out"), std::string::npos);
}

TEST_F(SettingsTest, TheEmailRowSeparatesLabelAndValueAndFallsBackWithoutAClaim) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(kClaims), "E-mail: ada@example.org"},
        {R"("name":"Ada Lovelace")", "E-mail: Not available"},
    };
    SignIn(kClaims);
    for (const auto& [claims, expected] : cases) {
        // Swaps the access token inside the existing store, so each round has other claims but the
        // same session. The new claims show up in the page opened just below.
        Runtime::FireAndForget(auth.Store->UpdateAccessTokenAsync(SharedTesting::MakeToken(claims)),
                               "signing in");
        auto settings = Open();
        const auto& row = Page().Find(".settings-profile .settings-row");
        EXPECT_EQ(row.TextContent(), expected) << claims;
        // Without this the page of the first round would still be there, and Find could return its
        // row in the second.
        Page().Remove(*settings);
    }
}

TEST_F(SettingsTest, BlankNameShowsNoHeading) {
    // Three spaces rather than an empty string: a name of white space alone has to count as no
    // name.
    SignIn(R"("name":"   ","email":"ada@example.org")");
    Open();
    EXPECT_EQ(Page().TryFind(".settings-name"), nullptr);
}

TEST_F(SettingsTest, FormatVersionKeepsThreePartsAtMost) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"2.1.5.7", "2.1.5"}, {"2.1.5", "2.1.5"}, {"2.1", "2.1"},
        {"1..2", "1..2"},     {"", "unknown"},    {std::nullopt, "unknown"}};
    for (const auto& [version, expected] : cases) {
        EXPECT_EQ(Settings::FormatVersion(version), expected) << version.value_or("(none)");
    }
}

TEST_F(SettingsTest, ThemeReadFailureMarksTheThirdButtonAndAnUnknownThemeMarksNone) {
    SignIn(kClaims);
    // Makes the script call itself fail, which the page answers by falling back to "system". That
    // differs from the unknown theme below, where the call succeeds and no button matches.
    js->Setup(std::string(Names::ScriptFunctions::ReadTheme)).Fails("no storage");
    auto settings = Open();
    Page().SetParameters(settings, [](Settings&) {});  // the fallback shows from the next render
    EXPECT_EQ(Page().Find(".theme-button--active").GetAttribute("data-theme"), "system");

    js->Setup(std::string(Names::ScriptFunctions::ReadTheme)).Returns(std::string("sepia"));
    // The theme is read when a page opens, so the old page has to go and a new one has to meet the
    // new answer.
    Page().Remove(*settings);
    Open();
    EXPECT_EQ(Page().TryFind(".theme-button--active"), nullptr);

    Page().Click(Page().Find("[data-theme=light]"));
    EXPECT_EQ(Page().Find(".theme-button--active").GetAttribute("data-theme"), "light");
    // Being the first recorded call, it also shows that opening a page did not apply a theme by
    // itself, neither the fallback nor "sepia".
    EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::ApplyTheme).at(0).Argument<std::string>(0),
              "light");
}

TEST_F(SettingsTest, WithoutATrayTheOptionsShowAndDoNothingAndAFailingLookupHidesThem) {
    SignIn(kClaims);
    auto settings = Open();
    auto& start = Page().Find("#" + std::string(Names::ElementIds::StartAtLoginCheckbox));
    EXPECT_FALSE(start.Checked());
    // With no tray to tell, the change has no effect but must not end in an error either.
    Page().Change(start, true);
    EXPECT_TRUE(Page().Errors().empty());
    Page().Remove(*settings);

    // Here the service is registered but cannot be created. Unlike a missing tray, which leaves
    // the options visible, this hides the window and update sections, while the language section
    // stays.
    services.AddSingleton<SharedServices::ISystemTrayService>(
        [](Runtime::ServiceProvider&) -> std::shared_ptr<SharedServices::ISystemTrayService> {
            throw std::runtime_error("no session bus");
        });
    // Drops the host used so far, so that the next Page() starts anew and meets the failing
    // lookup.
    page.reset();
    Open();
    EXPECT_EQ(Page().TryFind(".settings-window"), nullptr);
    EXPECT_EQ(Page().TryFind(".settings-updates"), nullptr);
    EXPECT_NE(Page().TryFind(".settings-language"), nullptr);
}

TEST_F(SettingsTest, StartAtLoginIsBusyWhileItChangesThenShowsWhatTheSystemSays) {
    SignIn(kClaims);
    auto tray = std::make_shared<FakeTray>();
    // Has to be set before the change below, which would otherwise complete at once and never show
    // the busy state.
    tray->Holding = true;
    WithTray(tray);
    Open();
    const std::string selector = "#" + std::string(Names::ElementIds::StartAtLoginCheckbox);
    Page().Change(Page().Find(selector), true);
    EXPECT_TRUE(Page().Find(selector).HasAttribute("disabled"));
    tray->Pending.SetResult(false);  // refused: the system still says off
    Page().RunUntilIdle();
    EXPECT_FALSE(Page().Find(selector).HasAttribute("disabled"));
    // The member ticked the box, but the tray's flag never became true. An unchecked box shows
    // that the page goes by the tray's state and not by the click.
    EXPECT_FALSE(Page().Find(selector).Checked());
}

TEST_F(SettingsTest, ACultureChangeReRendersUntilThePageIsLeft) {
    SignIn(kClaims);
    auto localization = Service<UI::Shared::Services::ILocalizationService>();
    Service<UI::Shared::Services::DataTransferService>();  // follows the culture itself
    // Taken after the hub exists, because the hub subscribes too. Had the page created it while
    // opening, its handler would be missing from this count, and the comparison at the end would
    // fail although the page had unsubscribed.
    const auto handlers = localization->OnCultureChanged().HandlerCount();
    auto settings = Open();
    Runtime::FireAndForget(localization->SetCultureAsync("es"), "switching");
    Page().RunUntilIdle();
    EXPECT_EQ(Page().Find("h1").TextContent(), "Configuración");
    Page().Remove(*settings);
    EXPECT_EQ(localization->OnCultureChanged().HandlerCount(), handlers);
}

// However the server's revoke ends, this device is signed out: tokens and header gone, UI and
// page storage cleared, the change announced, the login page shown.
TEST_F(SettingsTest, SignOutAlwaysEndsTheSessionOnThisDevice) {
    struct Case {
        const char* Name;
        int Status;  // 0: the server cannot be reached
        bool HasRefreshToken;
        std::size_t Revokes;
    };
    const Case cases[] = {
        {"accepted", 200, true, 1},
        {"refused", 500, true, 1},
        {"offline", 0, true, 1},
        {"no refresh token", 200, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each round gets a new page and a new scope, so the hub state and the subscription of the
        // last round do not leak in. The fake server and the script runtime live on, which is why
        // their calls are compared with counts taken beforehand.
        page.reset();
        scope.reset();
        const auto revokesBefore = RequestsTo("auth/revoke").size();
        // Needed in each round, since the sign-out of the previous one emptied the store.
        SignIn(kClaims, c.HasRefreshToken ? "refresh" : "");
        if (c.Status == 0) {
            Unreachable("auth/revoke");
        } else {
            Answer("auth/revoke", c.Status);
        }
        navigation->NavigateTo("settings");
        auto settings = Open();
        auto hub = settings->DataTransfer.Get();
        // A trace of UI state that the sign-out has to wipe.
        hub->OpenResourceId = 12;
        int announced = 0;
        auto subscription = hub->OnAuthenticationChanged.Subscribe([&] { ++announced; });
        const auto clearsBefore = js->CallsTo(Names::ScriptFunctions::ClearStorage).size();

        Page().Click(Page().Find(".settings-signout"));
        Page().RunUntilIdle();
        EXPECT_EQ(announced, 0) << "announced only after a short pause";
        // The pause runs on the test's clock, which RunUntilIdle does not move. Advancing it ends
        // the wait, and the second RunUntilIdle carries out what follows: the announcement and the
        // move to the login page.
        Page().AdvanceTime(100ms);
        Page().RunUntilIdle();

        EXPECT_EQ(RequestsTo("auth/revoke").size() - revokesBefore, c.Revokes);
        const auto stored = auth.Store->Snapshot();
        EXPECT_FALSE(stored.AccessToken.has_value());
        EXPECT_FALSE(stored.RefreshToken.has_value());
        // The flag must be lowered again even after a refused or unreachable revoke, or the
        // session would look as if it were still ending.
        EXPECT_FALSE(settings->AuthService->IsLogoutInProgress());
        EXPECT_FALSE(hub->OpenResourceId.has_value());
        // Compared with the earlier count plus one, so clearing twice would fail just like not
        // clearing.
        EXPECT_EQ(js->CallsTo(Names::ScriptFunctions::ClearStorage).size(), clearsBefore + 1);
        EXPECT_EQ(announced, 1);
        EXPECT_EQ(Path(), "login");
        EXPECT_TRUE(Page().Errors().empty());
    }
}

TEST_F(SettingsTest, AccountDeletionAsksTwiceAndReportsTheServersAnswer) {
    struct Case {
        const char* Name;
        bool Confirm;
        // No value means the prompt was closed, which is different from typing a wrong word.
        std::optional<std::string> Typed;
        int Status;
        std::string Body;
        std::size_t Posts;
        std::string LastDialog;
        std::string EndPath;
    };
    // The typed word is trimmed but its case matters: " DELETE " reaches the server, "delete" does
    // not. A 400 shows the server's own text to the member, while the body of a 500, "boom", is
    // replaced by the general message. Only a success leads on to the login page.
    const Case cases[] = {
        {"declined", false, "DELETE", 200, "", 0, "ask|Delete account", "settings"},
        {"cancelled prompt", true, std::nullopt, 200, "", 0, "prompt|Delete account", "settings"},
        {"other case", true, "delete", 200, "", 0, "prompt|Delete account", "settings"},
        {"refused with reason", true, " DELETE ", 400, "Open invoices remain.", 1,
         "message|Something went wrong|Open invoices remain.|OK", "settings"},
        {"server failure", true, "DELETE", 500, "boom", 1,
         "message|Something went wrong|Something went wrong|OK", "settings"},
        {"deleted", true, "DELETE", 200, "", 1,
         "message|Delete account|Your account will be deleted. You will now be signed out.|OK",
         "login"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        page.reset();
        scope.reset();
        SignIn(kClaims);
        // Removes the answers of the last round, so an unexpected request gets 404 instead of an
        // old reply.
        answers.clear();
        Answer("auth/request-account-deletion", c.Status, c.Body);
        Answer("auth/revoke", 200);
        // The window double is shared by all rounds, so its record is emptied to keep back() from
        // showing a dialog of an earlier case.
        window->Shown.clear();
        window->AskAnswer = c.Confirm;
        window->PromptAnswer = c.Typed;
        const auto postsBefore = RequestsTo("auth/request-account-deletion").size();
        navigation->NavigateTo("settings");
        auto settings = Open();
        // Called directly because this client's page offers no deletion section to click, as the
        // first settings test checks.
        settings->RunDetached([settings] { return settings->DeleteAccount(); }, "deleting");
        Page().RunUntilIdle();
        // Lets the pause of the sign-out pass in the "deleted" case; the other cases never start a
        // sign-out.
        Page().AdvanceTime(100ms);
        Page().RunUntilIdle();
        EXPECT_EQ(RequestsTo("auth/request-account-deletion").size() - postsBefore, c.Posts);
        // Ends the test here if nothing was shown, since back() on an empty vector is undefined.
        ASSERT_FALSE(window->Shown.empty());
        EXPECT_EQ(window->Shown.back(), c.LastDialog);
        EXPECT_EQ(Path(), c.EndPath);
    }
    // Six is the length of "DELETE". The fake window does not enforce the limit, which is how the
    // padded answer of eight characters could be returned above.
    EXPECT_EQ(window->LastPrompt.MaxLength, 6);
}

}  // namespace
}  // namespace Velmora::Desktop::Components::Pages::Testing
