#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/linux/PreferencesFile.h"
#include "runtime/tasks/Event.h"

namespace Velmora::Host::Linux {

// The member's display theme: light, dark, or the desktop's colour scheme ("system", also when
// nothing is chosen). The choice is kept in the preferences file, where the host reads it before
// the page loads; the desktop's scheme comes from whoever follows it (DesktopColorScheme). Says
// whether the window shows dark and with which background. Use on the UI thread.
class DisplayTheme {
public:
    // The page's window background, light and dark (`--window-bg` in tokens.css): the view shows
    // it before and under the page, so the first paint does not change colour.
    static constexpr std::string_view LightBackground = "#fafafb";
    static constexpr std::string_view DarkBackground = "#222226";

    explicit DisplayTheme(std::shared_ptr<PreferencesFile> preferences);

    // Whether `value` is one of the three themes.
    static bool IsTheme(std::string_view value);

    // The kept choice as stored; nullopt when none is kept or the file cannot be read.
    std::optional<std::string> Kept() const;
    // The kept choice when it is one of the themes (what the page is served with).
    std::optional<std::string> KeptTheme() const;

    // Keeps `theme` and applies it. Throws std::invalid_argument for a value that is not a theme
    // (nothing changes). When the file cannot be written the theme still applies for this run,
    // and the file's std::system_error is thrown afterwards.
    void Choose(const std::string& theme);
    // A theme the page kept before the host kept one: taken (kept and applied) only when it is a
    // theme and nothing is kept yet. Returns what is kept afterwards.
    std::optional<std::string> Adopt(const std::string& theme);

    void SetDesktopPrefersDark(bool dark);
    bool DesktopPrefersDark() const { return desktopPrefersDark_; }

    // Dark chosen, or the desktop's dark under "system".
    bool IsDark() const;
    std::string_view BackgroundColor() const { return IsDark() ? DarkBackground : LightBackground; }

    // Raised when IsDark() changes.
    Runtime::Event<> Changed;

private:
    void Apply(std::optional<std::string> chosen);

    std::shared_ptr<PreferencesFile> preferences_;
    // The choice in force for this run (the kept one, or one the file refused to keep).
    std::optional<std::string> chosen_;
    bool desktopPrefersDark_ = false;
};

}  // namespace Velmora::Host::Linux
