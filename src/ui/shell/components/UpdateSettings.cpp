/*
 * Draws the settings section for updates: a switch for automatic checks, the installed version, a
 * button for a check on demand and the result of that check. Each handler changes the members, and
 * the render reads them back: CheckNow fills updateResult_, BuildResult draws it, and its button
 * passes the address on to DownloadUpdate. Service failures are caught and logged in the handlers,
 * so they do not leave the component.
 */
#include "ui/shell/components/UpdateSettings.h"

#include "components/ChangeEventArgs.h"
#include "components/RenderTreeBuilder.h"
#include "ui/shell/components/UpdateTexts.h"

namespace Velmora::UI::Shared::Components {

using Velmora::Components::RenderTreeBuilder;

namespace {

// The same messages as the banner's.
constexpr std::string_view kCheckFailedMessage = "Checking for updates failed";
constexpr std::string_view kDownloadFailedMessage = "Downloading the update failed";

}  // namespace

Runtime::Task<> UpdateSettings::OnInitializedAsync() {
    cultureChanged_ = Localization->OnCultureChanged().Subscribe(
        [this] { Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }), "redraw"); });
    // Set before the first await, so the version is already there if the section is drawn while
    // the switch's stored value is still being read.
    currentVersion_ = Updates->GetCurrentVersion();
    autoUpdateEnabled_ = co_await Updates->IsUpdateCheckEnabled();
}

// The change handler has already written the new value into autoUpdateEnabled_, and this method
// stores it.
Runtime::Task<> UpdateSettings::OnAutoUpdateToggle() {
    std::exception_ptr failure;
    try {
        co_await Updates->SetUpdateCheckEnabled(autoUpdateEnabled_);
        Logger->LogInformation("Automatic update checks set to {Enabled}", autoUpdateEnabled_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Logger->LogError(failure, "Storing the update check switch failed");
        // Negating undoes the change: a box just ticked is true, storing it throws, and it goes
        // back to false, so the switch again matches the value before the click.
        autoUpdateEnabled_ = !autoUpdateEnabled_;
        StateHasChanged();
    }
}

// isChecking_ disables the button and swaps its label, hence the redraw before the request is
// awaited; otherwise the user would see no sign of the running check.
Runtime::Task<> UpdateSettings::CheckNow() {
    isChecking_ = true;
    StateHasChanged();
    std::exception_ptr failure;
    try {
        // Assigned only when the request succeeds, so the previous result stays on screen during a
        // check and after a failed one.
        updateResult_ = co_await Updates->CheckForUpdatesAsync();
        StateHasChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Logger->LogError(failure, kCheckFailedMessage);
    // Reached after success and failure alike because the exception was caught above; without that
    // the button would stay disabled.
    isChecking_ = false;
    StateHasChanged();
}

// The address is taken by value so that the coroutine owns it across the await, even if the button
// that supplied it has been redrawn. An empty address does nothing.
Runtime::Task<> UpdateSettings::DownloadUpdate(std::string address) {
    if (address.empty()) co_return;
    std::exception_ptr failure;
    try {
        co_await Updates->DownloadUpdateAsync(address);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Logger->LogError(failure, kDownloadFailedMessage);
}

// Ends the culture callback, which captures this component and must not run after it is gone.
void UpdateSettings::Dispose() {
    cultureChanged_.Reset();
}

void UpdateSettings::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "update-settings"}, {"data-scope", "update-settings"}}, [&] {
        b.Element("h3", {{"class", "update-settings__title"}}, (*Loc)["UpdateSettings.Title"]);
        b.Element("label", {{"class", "update-settings__switch"}}, [&] {
            b.Element("input",
                      {{"type", "checkbox"},
                       {"class", "update-settings__auto"},
                       {"checked", autoUpdateEnabled_}},
                      [&] {
                          b.OnChange([this](const Velmora::Components::ChangeEventArgs& args) {
                              // Must come before the call, since OnAutoUpdateToggle stores the
                              // member and takes no argument.
                              autoUpdateEnabled_ = args.Checked();
                              return OnAutoUpdateToggle();
                          });
                      });
            b.Element("span", {{"class", "update-settings__label"}},
                      (*Loc)["UpdateSettings.AutoCheck"]);
            b.Element("span", {{"class", "update-settings__description"}},
                      (*Loc)["UpdateSettings.AutoCheckDescription"]);
        });
        b.Element("p", {{"class", "update-settings__version"}},
                  std::string((*Loc)["UpdateSettings.CurrentVersion"]) +
                      std::string(UpdateTexts::Separator) + currentVersion_);
        b.Element(
            "button",
            {{"type", "button"}, {"class", "update-settings__check"}, {"disabled", isChecking_}},
            [&] {
                b.OnClick([this] { return CheckNow(); });
                if (isChecking_) {
                    b.Element("span",
                              {{"class", "update-settings__spinner"}, {"aria-hidden", "true"}});
                    b.Text((*Loc)["UpdateSettings.Checking"]);
                } else {
                    b.Text((*Loc)["UpdateSettings.CheckNow"]);
                }
            });
        BuildResult(b);
    });
}

void UpdateSettings::BuildResult(RenderTreeBuilder& b) {
    // No result means no check has succeeded yet in this section, which is different from being up
    // to date, so nothing is claimed.
    if (!updateResult_) return;
    if (!updateResult_->UpdateAvailable) {
        b.Element("div", {{"class", "update-settings__result update-settings__result--current"}},
                  [&] {
                      b.Element("strong", {}, (*Loc)["UpdateSettings.UpToDate"]);
                      b.Text(UpdateTexts::Separator);
                      b.Text((*Loc)["UpdateSettings.UpToDateText"]);
                  });
        return;
    }
    b.Element(
        "div", {{"class", "update-settings__result update-settings__result--available"}}, [&] {
            b.Element("strong", {}, (*Loc)["UpdateSettings.Available"]);
            b.Text(UpdateTexts::Separator);
            b.Element("span", {{"class", "update-settings__latest"}},
                      (*Loc)("UpdateSettings.AvailableVersion", updateResult_->LatestVersion));
            // The notes are passed as element text, not through Markup, as in the banner.
            if (!updateResult_->ReleaseNotes.empty()) {
                b.Element("p", {{"class", "update-settings__notes"}}, updateResult_->ReleaseNotes);
            }
            b.Element("button", {{"type", "button"}, {"class", "update-settings__download"}}, [&] {
                // The address is copied at render time, so a click downloads the update that was
                // on screen even if a newer check has since replaced updateResult_.
                b.OnClick([this, address = updateResult_->DownloadUrl] {
                    return DownloadUpdate(address);
                });
                b.Text((*Loc)["Update.Install"]);
            });
        });
}

}  // namespace Velmora::UI::Shared::Components
