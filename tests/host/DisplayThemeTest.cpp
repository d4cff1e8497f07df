#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "HostTestSupport.h"
#include "host/linux/DisplayTheme.h"
#include "host/linux/HostPageDocument.h"

namespace Velmora::Host::Linux {
namespace {

using Testing::TempFolder;
using Testing::WriteFile;

constexpr const char* kKey = "Velmora.Theme";

std::shared_ptr<PreferencesFile> Preferences(const TempFolder& folder,
                                             std::optional<std::string> kept = std::nullopt) {
    auto preferences = std::make_shared<PreferencesFile>(folder / "preferences.json");
    if (kept) preferences->Set(kKey, *kept);
    return preferences;
}

TEST(DisplayThemeTest, TheKeptChoiceAndTheDesktopDecideWhatTheWindowShows) {
    struct Case {
        std::optional<std::string> Kept;
        bool DesktopDark;
        bool Dark;
        std::optional<std::string> Served;
    };
    const Case cases[] = {
        {std::nullopt, false, false, std::nullopt},
        {std::nullopt, true, true, std::nullopt},  // nothing chosen follows the desktop
        {"system", true, true, "system"},
        {"system", false, false, "system"},
        {"dark", false, true, "dark"},
        {"light", true, false, "light"},
        // A value that is no theme (a file edited by hand) follows the desktop, is read back as
        // it is and never reaches the served page.
        {"\"><script>", true, true, std::nullopt},
    };
    for (const auto& example : cases) {
        TempFolder folder;
        DisplayTheme theme(Preferences(folder, example.Kept));
        theme.SetDesktopPrefersDark(example.DesktopDark);
        const auto name =
            example.Kept.value_or("(none)") + (example.DesktopDark ? "/dark" : "/light");
        EXPECT_EQ(theme.IsDark(), example.Dark) << name;
        EXPECT_EQ(theme.BackgroundColor(),
                  example.Dark ? DisplayTheme::DarkBackground : DisplayTheme::LightBackground)
            << name;
        EXPECT_EQ(theme.Kept(), example.Kept) << name;
        EXPECT_EQ(theme.KeptTheme(), example.Served) << name;
    }
}

TEST(DisplayThemeTest, AChoiceIsKeptAndAnnouncedWhenWhatTheWindowShowsChanges) {
    TempFolder folder;
    auto theme = std::make_shared<DisplayTheme>(Preferences(folder));
    int changes = 0;
    auto subscription = theme->Changed.Subscribe([&] { ++changes; });

    theme->Choose("system");
    EXPECT_EQ(changes, 0) << "the desktop is light, and so is the window";
    theme->SetDesktopPrefersDark(true);
    EXPECT_EQ(changes, 1);
    theme->Choose("dark");
    EXPECT_EQ(changes, 1) << "dark already";
    theme->SetDesktopPrefersDark(false);
    EXPECT_EQ(changes, 1) << "a chosen theme does not follow the desktop";
    theme->Choose("light");
    EXPECT_EQ(changes, 2);

    EXPECT_THROW(theme->Choose("purple"), std::invalid_argument);
    EXPECT_THROW(theme->Choose(""), std::invalid_argument);
    EXPECT_EQ(theme->Kept(), "light");
    EXPECT_EQ(DisplayTheme(Preferences(folder)).Kept(), "light") << "kept for the next start";
}

TEST(DisplayThemeTest, AChoiceTheFileCannotKeepStillAppliesAndTheFailureIsReported) {
    TempFolder folder;
    WriteFile(folder / "blocked", "");
    DisplayTheme theme(std::make_shared<PreferencesFile>(folder / "blocked/preferences.json"));
    EXPECT_THROW(theme.Choose("dark"), std::system_error);
    EXPECT_TRUE(theme.IsDark());
    EXPECT_EQ(theme.Kept(), "dark");
}

TEST(DisplayThemeTest, TheThemeThePageKeptIsAdoptedOnlyWhenNoneIsKept) {
    struct Case {
        std::optional<std::string> Kept;
        std::string FromPage;
        std::optional<std::string> After;
    };
    const Case cases[] = {
        {std::nullopt, "dark", "dark"},
        {std::nullopt, "", std::nullopt},
        {std::nullopt, "purple", std::nullopt},
        {"light", "dark", "light"},
    };
    for (const auto& example : cases) {
        TempFolder folder;
        DisplayTheme theme(Preferences(folder, example.Kept));
        EXPECT_EQ(theme.Adopt(example.FromPage), example.After) << example.FromPage;
        EXPECT_EQ(DisplayTheme(Preferences(folder)).Kept(), example.After) << example.FromPage;
    }
}

TEST(HostPageDocumentTest, TheRootElementCarriesTheAttributeFirst) {
    struct Case {
        const char* Html;
        const char* Value;
        const char* Served;
    };
    const Case cases[] = {
        {"<!DOCTYPE html>\n<html lang=\"en\">\n<head>", "dark",
         "<!DOCTYPE html>\n<html data-theme=\"dark\" lang=\"en\">\n<head>"},
        {"<!-- x --><HTML>", "light", "<!-- x --><HTML data-theme=\"light\">"},
        // Of two equal attributes the parser keeps the first: the host's.
        {"<html data-theme=\"light\">", "dark", "<html data-theme=\"dark\" data-theme=\"light\">"},
        {"<htmlx><html\nlang=en>", "dark", "<htmlx><html data-theme=\"dark\"\nlang=en>"},
        {"<html>", "a\"<&>", "<html data-theme=\"a&quot;&lt;&amp;&gt;\">"},
        {"<body>no root tag</body>", "dark", "<body>no root tag</body>"},
        {"", "dark", ""},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(HostPageDocument::WithRootAttribute(example.Html, "data-theme", example.Value),
                  example.Served)
            << example.Html;
    }
}

}  // namespace
}  // namespace Velmora::Host::Linux
