/*
 * Combines a stored choice with the desktop's preference into one light or dark answer. The file
 * is read once, in the constructor; from then on `chosen_` is what counts, and Choose updates
 * both. The two setters compare IsDark before and after their change, so Changed is raised only
 * when the visible result differs.
 */
#include "host/linux/DisplayTheme.h"

#include <stdexcept>
#include <system_error>

#include "web/Names.h"

namespace Velmora::Host::Linux {

namespace {

// The page kept its theme under the same name before the host did.
constexpr std::string_view kPreferenceKey = Names::StorageKeys::Theme;

std::optional<std::string> ReadKept(PreferencesFile& preferences) {
    try {
        return preferences.Get(std::string(kPreferenceKey));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace

DisplayTheme::DisplayTheme(std::shared_ptr<PreferencesFile> preferences)
    : preferences_(std::move(preferences)), chosen_(ReadKept(*preferences_)) {}

bool DisplayTheme::IsTheme(std::string_view value) {
    return value == Names::DisplayThemes::Light || value == Names::DisplayThemes::Dark ||
           value == Names::DisplayThemes::System;
}

std::optional<std::string> DisplayTheme::Kept() const {
    return chosen_;
}

std::optional<std::string> DisplayTheme::KeptTheme() const {
    if (chosen_ && IsTheme(*chosen_)) return chosen_;
    return std::nullopt;
}

// The write error is held back until the theme is applied, so Changed handlers run before the
// caller sees the exception.
void DisplayTheme::Choose(const std::string& theme) {
    if (!IsTheme(theme)) throw std::invalid_argument("'" + theme + "' is not a display theme");
    std::exception_ptr failure;
    try {
        preferences_->Set(std::string(kPreferenceKey), theme);
    } catch (const std::system_error&) {
        failure = std::current_exception();
    }
    Apply(theme);
    if (failure) std::rethrow_exception(failure);
}

std::optional<std::string> DisplayTheme::Adopt(const std::string& theme) {
    // A kept value that is no theme also blocks adoption, as only the absence of a value counts.
    if (!chosen_ && IsTheme(theme)) Choose(theme);
    return chosen_;
}

void DisplayTheme::SetDesktopPrefersDark(bool dark) {
    const bool wasDark = IsDark();
    desktopPrefersDark_ = dark;
    if (IsDark() != wasDark) Changed.Raise();
}

bool DisplayTheme::IsDark() const {
    if (chosen_ == Names::DisplayThemes::Dark) return true;
    if (chosen_ == Names::DisplayThemes::Light) return false;
    // Reached for "system", for no choice and for a kept value that is no theme.
    return desktopPrefersDark_;
}

void DisplayTheme::Apply(std::optional<std::string> chosen) {
    const bool wasDark = IsDark();
    chosen_ = std::move(chosen);
    if (IsDark() != wasDark) Changed.Raise();
}

}  // namespace Velmora::Host::Linux
