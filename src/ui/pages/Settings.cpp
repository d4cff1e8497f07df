/*
 * Renders the settings page from a few flags and cached values, and runs the actions behind its
 * controls. OnInitialized sets the platform flags, looks up the tray service and subscribes to
 * culture changes; OnInitializedAsync then reads the name and e-mail, and the theme is read after
 * the first render. Handlers update the members, and the next BuildRenderTree shows them.
 * signedOut_ outranks the rest: once set, it is not cleared here and the page shows only its title
 * and a spinner. DeleteAccount ends in Logout when the server accepts the request.
 */
#include "ui/pages/Settings.h"

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <variant>
#include <vector>

#include "components/PageTitle.h"
#include "components/RenderTreeBuilder.h"
#include "runtime/tasks/ExceptionMessage.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/text/TextTrim.h"
#include "shared/services/ApiClientNames.h"
#include "ui/pages/GamificationToggleCard.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/PersonaPromptingToggleCard.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/components/LanguageSelector.h"
#include "ui/shell/components/LoadingSpinner.h"
#include "ui/shell/components/LogoSpinner.h"
#include "ui/shell/components/UpdateSettings.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages {

using UI::Shared::Components::LanguageSelector;
using UI::Shared::Components::LoadingSpinner;
using UI::Shared::Components::LogoSpinner;
using UI::Shared::Components::UpdateSettings;
using Velmora::Components::ChangeEventArgs;
using Velmora::Components::RenderTreeBuilder;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// This client is a desktop client whose window rows are written in the member's language (not
// the platform with fixed texts); the hide-at-login row shows while a status icon can bring the
// window back. It is never the phone platform that offers account deletion.
constexpr bool kIsPhonePlatform = false;
constexpr bool kIsDesktopPlatform = true;
constexpr bool kIsFixedTextDesktop = false;

// Between clearing the session and announcing it, so that the spinner is seen.
constexpr std::chrono::milliseconds kLogoutSettleDelay{100};

constexpr std::string_view kLoginRoute = Velmora::Names::Routes::Login;
constexpr std::string_view kTitleMarkup = R"(<div class="settings-top" aria-hidden="true"></div>)";
// The icon strings are built once, during static initialization, and reused by each render.
const std::string kWindowIconMarkup = Icon::Markup(Icons::Window, "settings-icon");
constexpr std::string_view kSpinnerMarkup =
    R"(<span class="settings-spinner" role="status" aria-hidden="true"></span>)";
// Each theme button shows its own theme: the sun, the moon, both for the desktop's choice.
const std::string kLightIconMarkup = Icon::Markup(Icons::Light, "settings-icon");
const std::string kDarkIconMarkup = Icon::Markup(Icons::Dark, "settings-icon");
const std::string kSystemIconMarkup = Icon::Markup(Icons::System, "settings-icon");
constexpr std::string_view kFooterMarkup = R"(<hr class="settings-footer-rule">)";

// An event value that is not a bool, such as text, counts as false instead of throwing.
bool BooleanOf(const ChangeEventArgs& e) {
    const bool* value = std::get_if<bool>(&e.Value);
    return value != nullptr && *value;
}

void WriteErrorLine(std::string_view text, const std::exception_ptr& error) {
    std::cerr << text << Runtime::ExceptionMessage(error) << std::endl;
}

}  // namespace

// Looks the key up on each call and caches nothing, so a re-render after a culture change picks up
// the new language.
std::string Settings::Text(std::string_view key) const {
    return Loc[key];
}

std::string Settings::FormatVersion(const std::optional<std::string>& version) {
    if (!version || version->empty()) return std::string(UnknownVersion);
    std::vector<std::string_view> parts;
    std::string_view rest = *version;
    for (auto dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        parts.push_back(rest.substr(0, dot));
        rest.remove_prefix(dot + 1);
    }
    parts.push_back(rest);
    // "2.1" gives two parts and is returned as it stands, so the indexing below has at least three
    // parts to work with.
    if (parts.size() < 3) return *version;
    return std::string(parts[0]) + "." + std::string(parts[1]) + "." + std::string(parts[2]);
}

// --- Lifecycle ---

void Settings::OnInitialized() {
    // Replaces the defaults of the header. The flags must be set before the tray lookup, which
    // runs only on a desktop and may clear isDesktop_ again.
    isIos_ = kIsPhonePlatform;
    isDesktop_ = kIsDesktopPlatform;
    isMac_ = kIsFixedTextDesktop;
    if (isDesktop_) LookUpTrayService();
    cultureChanged_ =
        LocalizationService->OnCultureChanged().Subscribe([this] { HandleCultureChanged(); });
}

void Settings::LookUpTrayService() {
    try {
        tray_ = Services->GetService<Shared::Services::ISystemTrayService>();
        // Without a registered service the window card still renders, with the start-at-login row
        // only, and both toggle handlers return at once.
        if (!tray_) return;
        startAtLogin_ = tray_->IsStartWithWindowsEnabled();
        hideAtLogin_ = tray_->IsMinimizeToTrayEnabled();
        // The name of the changed setting is ignored, because the handler reads both options
        // again.
        traySettingChanged_ = tray_->SettingChanged().Subscribe(
            [this](const std::string&) { OnTraySettingChanged(); });
    } catch (...) {
        // A failing lookup drops the half-made setup and clears isDesktop_, which removes the
        // window card and the updates card while the rest of the page still works.
        tray_.reset();
        traySettingChanged_ = {};
        isDesktop_ = false;
    }
}

Runtime::Task<> Settings::OnInitializedAsync() {
    co_await BindPropertyData();
    // Cleared only after the name and e-mail have been read, so the profile card goes from its
    // spinner straight to the final values.
    profileLoading_ = false;
}

Runtime::Task<> Settings::BindPropertyData() {
    const bool signedIn = co_await AuthService->IsAuthenticatedAsync();
    if (!signedIn) {
        // Without a session the page switches to the same spinner view as after a sign-out, and
        // the profile is not read.
        signedOut_ = true;
        StateHasChanged();
        co_return;
    }
    fullName_ = co_await AuthService->GetFullNameAsync();
    email_ = co_await AuthService->GetEmailAsync();
}

Runtime::Task<> Settings::OnAfterRenderAsync(bool firstRender) {
    // The theme is read by a page script, so this waits for the first render. The StateHasChanged
    // below causes another render, whose call returns here, so there is no loop.
    if (!firstRender) co_return;
    try {
        currentTheme_ =
            co_await JS->InvokeAsync<std::optional<std::string>>(Names::ScriptFunctions::ReadTheme);
    } catch (...) {
        // When the script cannot be asked, the system theme is assumed and the error goes no
        // further.
        currentTheme_ = std::string(SystemTheme);
        co_return;
    }
    StateHasChanged();
}

void Settings::Dispose() {
    // Both handlers capture this, so the subscriptions are replaced by empty ones before the
    // component goes away.
    cultureChanged_ = {};
    traySettingChanged_ = {};
}

void Settings::HandleCultureChanged() {
    // The event handler returns void and cannot await, so the task is handed over together with a
    // text that names the work.
    Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }),
                           "re-rendering the settings page");
}

// --- Theme and window options ---

Runtime::Task<> Settings::SetTheme(std::string theme) {
    // Set before the script runs, so the chosen button counts as active even while the call is
    // pending. The string is copied, not moved, because the script call still needs it.
    currentTheme_ = theme;
    co_await JS->InvokeVoidAsync(Names::ScriptFunctions::ApplyTheme, theme);
}

Runtime::Task<> Settings::ToggleStartWithWindows(ChangeEventArgs e) {
    if (!tray_) co_return;
    const bool enable = BooleanOf(e);
    // Rendered before the await: the checkbox is disabled and a spinner shows, which keeps a
    // second change from overlapping the first.
    startAtLoginBusy_ = true;
    StateHasChanged();
    std::exception_ptr failure;
    try {
        co_await tray_->SetStartWithWindowsAsync(enable);
        // Takes the state from the service instead of assuming the request took effect. If the
        // call throws, the old value stays.
        startAtLogin_ = tray_->IsStartWithWindowsEnabled();
    } catch (...) {
        failure = std::current_exception();
    }
    startAtLoginBusy_ = false;
    StateHasChanged();
    // The exception is held until here so that the busy state is cleared and rendered first;
    // rethrowing earlier would leave the checkbox disabled.
    if (failure) std::rethrow_exception(failure);
}

void Settings::ToggleMinimizeToTray(ChangeEventArgs e) {
    if (!tray_) return;
    const bool enable = BooleanOf(e);
    tray_->SetMinimizeToTrayEnabled(enable);
    // Follows the service call, so a throwing call leaves the shown value unchanged.
    hideAtLogin_ = enable;
}

void Settings::OnTraySettingChanged() {
    Runtime::FireAndForget(InvokeAsync([this] {
                               // Checked inside the queued work, because it may run later than the
                               // event that queued it.
                               if (!tray_) return;
                               startAtLogin_ = tray_->IsStartWithWindowsEnabled();
                               hideAtLogin_ = tray_->IsMinimizeToTrayEnabled();
                               StateHasChanged();
                           }),
                           "reading the window options again");
}

// --- Links ---

Runtime::Task<> Settings::PrivacyPolicy() {
    co_await ExternalLinks->OpenUrlAsync(std::string(PrivacyPolicyAddress));
}

Runtime::Task<> Settings::ViewProfile() {
    co_await ExternalLinks->OpenUrlAsync(std::string(ProfileAddress));
}

void Settings::ViewTermsOfUse() {
    // The terms are a page of this application, so they open by navigation, unlike the privacy
    // policy, which goes through the external link service.
    Navigation->NavigateTo(Names::Routes::Agreement);
}

// --- Sign-out and account deletion ---

Runtime::Task<> Settings::Logout() {
    // Set and rendered before the first await, so the controls are gone while the sign-out runs
    // and it cannot be started twice from the page.
    signedOut_ = true;
    StateHasChanged();
    // The server's revoke is best effort: signing out of this device must not depend on it.
    try {
        co_await AuthService->RevokeTokenAsync();
    } catch (...) {
        WriteErrorLine("The server could not end the session: ", std::current_exception());
    }
    try {
        co_await ClearLocalStateAsync();
        co_await Runtime::Delay(kLogoutSettleDelay);
        // Comes after the clearing, so listeners find the local state already reset. If a clearing
        // step failed, the delay and this notice are skipped.
        DataTransfer->NotifyAuthenticationChanged();
    } catch (...) {
        WriteErrorLine("Signing out did not finish: ", std::current_exception());
    }
    // Outside the try blocks, so the member reaches the login page even when the steps above
    // failed.
    Navigation->NavigateTo(kLoginRoute);
}

// Each part runs even when an earlier one failed; the first failure is passed on afterwards.
Runtime::Task<> Settings::ClearLocalStateAsync() {
    std::exception_ptr failure;
    try {
        co_await AuthService->ClearLocalSessionAsync();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await DataTransfer->ClearStorageAndResetState();
    } catch (...) {
        // Only the first failure is kept. If the session and the page storage both fail, the
        // session's exception is the one Logout writes out.
        if (!failure) failure = std::current_exception();
    }
    try {
        co_await PageStorage->ClearAsync();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

Runtime::Task<> Settings::DeleteAccount() {
    // The dialogs below belong to a window, so the call ends here before any question is asked or
    // request sent.
    if (Window->PageCount() == 0) throw std::logic_error("The application has no window.");
    auto& dialogs = Window->Dialogs();
    const std::string title = Text("Settings.DeleteTitle");
    const std::string accept = Text("Settings.DeleteAccept");
    const std::string cancel = Text("Common.Cancel");
    // The first of two confirmations; declining either one ends the method without a request to
    // the server.
    const bool confirmed =
        co_await dialogs.AskAsync(title, Text("Settings.DeleteConfirm"), accept, cancel);
    if (!confirmed) co_return;

    Shared::Services::TextPromptOptions prompt;
    prompt.Title = title;
    prompt.Message = Loc("Settings.DeletePrompt", std::string(DeletionConfirmationWord));
    prompt.AcceptText = accept;
    prompt.CancelText = cancel;
    prompt.MaxLength = DeletionPromptMaxLength;
    const auto typed = co_await dialogs.PromptAsync(prompt);
    // Surrounding blanks are ignored but case is not: "delete" stops here, as does a cancelled
    // prompt.
    if (!typed || Runtime::TextTrim::Trim(*typed) != DeletionConfirmationWord) co_return;

    auto client = HttpClientFactory->CreateClient(Shared::Services::ApiClientNames::Authenticated);
    auto response =
        co_await client->PostAsync(ApiUrlBuilder->AuthRequestAccountDeletion(), nullptr);
    const std::string error = Text("Settings.Error");
    const std::string ok = Text("Settings.Ok");
    // A bad request carries its explanation in the body, which is shown as received. Other
    // failures get the general error text, used as both title and message.
    if (response->StatusCode() == Runtime::HttpStatusCode::BadRequest) {
        const std::string body = co_await response->Content()->ReadAsStringAsync();
        co_await dialogs.ShowMessageAsync(error, body, ok);
        co_return;
    }
    if (!response->IsSuccessStatusCode()) {
        co_await dialogs.ShowMessageAsync(error, error, ok);
        co_return;
    }
    co_await dialogs.ShowMessageAsync(title, Text("Settings.DeleteSuccess"), ok);
    // Signs out only after the success message has been closed; the failure paths above return
    // with the member still signed in.
    co_await Logout();
}

// --- Rendering ---

void Settings::BuildRenderTree(RenderTreeBuilder& b) {
    const std::string title = Text("Settings.Title");
    b.Component<Velmora::Components::PageTitle>([&](Velmora::Components::PageTitle& pageTitle) {
        // Captures the title by value, so the fragment does not depend on this function's local
        // variable when it is rendered later.
        pageTitle.ChildContent = [title](RenderTreeBuilder& b) {
            b.Text(title);
            b.Text(TitleSuffix);
        };
    });
    b.Markup(kTitleMarkup);
    // Tested before any card is built, so nothing of the account shows during or after a sign-out.
    if (signedOut_) {
        b.Component<LogoSpinner>(
            [&](LogoSpinner& spinner) { spinner.Message = Text("Settings.SigningOut"); });
        return;
    }
    const std::string pageClass = std::string(PageContainer::PageClass) + " settings-page";
    b.Element("div", {{"class", pageClass}, {"data-scope", "settings"}}, [&] {
        b.Element("header", {{"class", "settings-header"}}, [&] {
            b.Element("h1", {}, title);
            b.Element("p", {{"class", "settings-subtitle"}}, Text("Settings.Subtitle"));
        });
        BuildProfileCard(b);
        if (isDesktop_) {
            BuildWindowOptions(b);
            b.Element("div", {{"class", "settings-card settings-updates"}},
                      [&] { b.Component<UpdateSettings>(); });
        }
        b.Element("div", {{"class", "settings-card settings-language"}},
                  [&] { b.Component<LanguageSelector>(); });
        BuildAppearanceCard(b);
        b.Component<UI::Shared::Components::Settings::GamificationToggleCard>();
        // Read on each render; while the flag is off, the card is not created at all.
        if (FeatureFlags->ResponsePersonalization()) {
            b.Component<UI::Shared::Components::Settings::PersonaPromptingToggleCard>();
        }
        BuildAccountCard(b);
        b.Markup(kFooterMarkup);
        b.Element("div", {{"class", "settings-version"}}, [&] {
            // A missing or empty version still gives a full line, with the unknown-value text in
            // its place.
            b.Element("p", {},
                      Loc("Settings.Version", FormatVersion(DeviceInfo->GetAppVersion())).Value());
        });
    });
}

void Settings::BuildProfileCard(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "settings-card settings-profile"}}, [&] {
        if (profileLoading_) {
            b.Component<LoadingSpinner>();
            return;
        }
        // A name of blanks only is left out, so no empty heading appears; any other name is shown
        // untrimmed.
        if (fullName_ && !Runtime::TextTrim::Trim(*fullName_).empty()) {
            b.Element("h2", {{"class", "settings-name"}}, *fullName_);
        }
        b.Element("div", {{"class", "settings-row"}}, [&] {
            // The token may carry no e-mail claim at all, which reads as an empty address.
            b.Element("span", {{"class", "settings-label"}},
                      Text("Settings.EmailLabel") + Text("Settings.LabelSeparator"));
            b.Element("span", {{"class", "settings-email"}},
                      email_ && !email_->empty() ? *email_ : Text("Settings.EmailUnknown"));
        });
    });
}

void Settings::BuildWindowOptions(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "settings-card settings-window"}}, [&] {
        b.Element("h3", {}, [&] {
            b.Markup(kWindowIconMarkup);
            b.Text(Text("Settings.WindowOptions"));
        });
        b.Element("div", {{"class", "settings-row"}}, [&] {
            b.Element("input",
                      {{"type", "checkbox"},
                       {"class", "settings-checkbox"},
                       {"id", Names::ElementIds::StartAtLoginCheckbox},
                       {"checked", startAtLogin_},
                       {"disabled", startAtLoginBusy_}},
                      [&] {
                          // The checkbox is drawn from startAtLogin_, so what it shows after a
                          // change is the value the handler read back.
                          b.OnChange([this](ChangeEventArgs e) {
                              return ToggleStartWithWindows(std::move(e));
                          });
                      });
            b.Element("label", {{"for", Names::ElementIds::StartAtLoginCheckbox}}, [&] {
                b.Text(isMac_ ? std::string(FixedStartAtLoginLabel)
                              : Text("Settings.StartAtLogin"));
                if (startAtLoginBusy_) b.Markup(kSpinnerMarkup);
            });
            b.Element("p", {{"class", "settings-description"}},
                      isMac_ ? std::string(FixedStartAtLoginDescription)
                             : Text("Settings.StartAtLoginDescription"));
        });
        // The null test must come before the call on tray_, which is empty when no service was
        // found.
        if (isMac_ || !tray_ || !tray_->IsStatusIconShown()) return;
        b.Element("div", {{"class", "settings-row"}}, [&] {
            b.Element(
                "input",
                {{"type", "checkbox"},
                 {"class", "settings-checkbox"},
                 {"id", Names::ElementIds::HideAtLoginCheckbox},
                 {"checked", hideAtLogin_}},
                [&] {
                    b.OnChange([this](ChangeEventArgs e) { ToggleMinimizeToTray(std::move(e)); });
                });
            b.Element("label", {{"for", Names::ElementIds::HideAtLoginCheckbox}},
                      Text("Settings.HideAtLogin"));
            b.Element("p", {{"class", "settings-description"}},
                      Text("Settings.HideAtLoginDescription"));
        });
    });
}

void Settings::BuildAppearanceCard(RenderTreeBuilder& b) {
    struct ThemeButton {
        std::string_view Value;
        std::string_view LabelKey;
        const std::string& IconMarkup;
    };
    // The table is built on the first call and holds references to the icon strings, which must
    // therefore live as long as the program.
    static const ThemeButton kButtons[] = {
        {LightTheme, "Settings.ThemeLight", kLightIconMarkup},
        {DarkTheme, "Settings.ThemeDark", kDarkIconMarkup},
        {SystemTheme, "Settings.ThemeSystem", kSystemIconMarkup}};
    b.Element("div", {{"class", "settings-card settings-appearance"}}, [&] {
        b.Element("h3", {}, Text("Settings.Appearance"));
        b.Element("p", {{"class", "settings-description"}}, Text("Settings.AppearanceDescription"));
        b.Element("div",
                  {{"class", "theme-buttons"},
                   {"role", "group"},
                   {"aria-label", Text("Settings.Appearance")}},
                  [&] {
                      for (const auto& button : kButtons) {
                          // When the script reported no theme, currentTheme_ is empty and none of
                          // the buttons is active.
                          const bool active = currentTheme_ && *currentTheme_ == button.Value;
                          // With the dark theme current, its button gets "theme-button
                          // theme-button--active btn" and the other two get the inactive class.
                          const std::string cls =
                              std::string("theme-button ") +
                              (active ? "theme-button--active" : "theme-button--inactive") + " btn";
                          b.Element("button",
                                    {{"type", "button"},
                                     {"class", cls},
                                     {"data-theme", button.Value},
                                     {"aria-pressed", active ? "true" : "false"}},
                                    [&] {
                                        // An owned copy for the click handler, which runs after
                                        // this loop has ended.
                                        const std::string value(button.Value);
                                        b.OnClick([this, value] { return SetTheme(value); });
                                        b.Markup(button.IconMarkup);
                                        b.Text(Text(button.LabelKey));
                                    });
                      }
                  });
    });
}

void Settings::BuildAccountCard(RenderTreeBuilder& b) {
    // The handler's type is left open, so handlers that return a task and handlers that return
    // nothing both fit. The text is a view of a temporary that lives until the linkRow call ends,
    // so it must not be stored in a handler.
    const auto linkRow = [&](const char* rowClass, const char* linkClass, std::string_view text,
                             auto handler) {
        b.Element("div", {{"class", rowClass}}, [&] {
            b.Element("button", {{"type", "button"}, {"class", linkClass}}, [&] {
                b.OnClick(handler);
                b.Text(text);
            });
        });
    };
    b.Element("div", {{"class", "settings-card settings-account"}}, [&] {
        b.Element("button", {{"type", "button"}, {"class", "settings-signout"}}, [&] {
            b.OnClick([this] { return Logout(); });
            b.Text(Text("Settings.SignOut"));
        });
        linkRow("settings-link-row", "settings-link settings-privacy",
                Text("Settings.PrivacyPolicy"), [this] { return PrivacyPolicy(); });
        linkRow("settings-link-row", "settings-link settings-terms", Text("Settings.Terms"),
                [this] { ViewTermsOfUse(); });
        // The row needs both the phone platform and the flag that allows creating accounts.
        if (isIos_ && FeatureFlags->AllowAccountCreation()) {
            linkRow("settings-link-row settings-danger-row", "settings-link settings-delete",
                    Text("Settings.DeleteAccount"), [this] { return DeleteAccount(); });
        }
    });
}

}  // namespace Velmora::Desktop::Components::Pages
