/*
 * Decides whether an update banner shows, draws it and runs the download started from it. Start-up
 * and a periodic timer both go through CheckForUpdates to ApplyCheckResult, which stores the
 * result in updateInfo_ and decides on isVisible_; the Build methods draw from those members and
 * the download state. isVisible_ becomes true only after updateInfo_ has a value, and updateInfo_
 * is never emptied again, so code that has seen isVisible_ true can dereference it. A running
 * download holds its own copy of the alive_ pointer, whose flag Dispose clears.
 */
#include "ui/shell/components/UpdateNotification.h"

#include "components/RenderTreeBuilder.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/components/UpdateTexts.h"

namespace Velmora::UI::Shared::Components {

using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Services::DownloadState;
using Velmora::Shared::Services::UpdateCheckResult;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// These two texts go to the log only; what the user reads comes from Loc.
constexpr std::string_view kCheckFailedMessage = "Checking for updates failed";
constexpr std::string_view kDownloadFailedMessage = "Downloading the update failed";
// The banner's closing block, rendered whether or not the banner shows; its look comes from the
// banner's stylesheet (the page's policy refuses inline styles).
constexpr std::string_view kEndBlock =
    R"(<div class="update-banner-end" data-scope="update-banner" aria-hidden="true"></div>)";

}  // namespace

// Texts are looked up in Loc during rendering, so a redraw is enough to bring the banner into the
// new language.
void UpdateNotification::OnInitialized() {
    cultureChanged_ = Localization->OnCultureChanged().Subscribe(
        [this] { Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }), "redraw"); });
}

Runtime::Task<> UpdateNotification::OnInitializedAsync() {
    // ForceShow wins over Enabled: the sample is shown and the method ends before any check runs
    // or the timer starts. Only the current version is taken from the service, the other values
    // are built in.
    if (ForceShow) {
        UpdateCheckResult sample;
        sample.UpdateAvailable = true;
        sample.LatestVersion = std::string(UpdateTexts::SampleVersion);
        sample.DownloadUrl = std::string(UpdateTexts::SampleDownloadUrl);
        sample.ReleaseNotes = std::string(UpdateTexts::SampleReleaseNotes);
        sample.CurrentVersion = Updates->GetCurrentVersion();
        sample.IsMandatory = ForceMandatory;
        updateInfo_ = std::move(sample);
        isVisible_ = true;
        Logger->LogWarning("Showing the sample update (mandatory: {Mandatory})", ForceMandatory);
        co_return;
    }
    if (!Enabled) co_return;
    co_await CheckForUpdates();
    // The check above has just run, so the first tick waits a full interval instead of checking
    // again at once.
    StartTimer(CheckInterval);
}

// Replaces the running timer, if there is one, so at most one exists. CheckInterval sets the later
// ticks whatever the first delay is: a first tick of 24 hours is followed by ticks at 28 and 32
// hours. Without a current dispatcher the old timer is gone and no new one starts.
void UpdateNotification::StartTimer(std::chrono::milliseconds firstTick) {
    checkTimer_.reset();
    Runtime::Dispatcher* dispatcher = Runtime::Dispatcher::Current();
    if (dispatcher == nullptr) return;
    // A timer's check may outlive the banner's place in the page: RunDetached keeps the banner.
    checkTimer_ = std::make_unique<Runtime::PeriodicTimer>(*dispatcher, [this] {
        RunDetached([this] { return CheckForUpdates(); }, "checking for updates");
    });
    checkTimer_->Start(firstTick, CheckInterval);
}

// Failures of the request and of applying its result are logged and go no further, so a failed
// first check still lets OnInitializedAsync start the timer, and a later tick tries again.
Runtime::Task<> UpdateNotification::CheckForUpdates() {
    Logger->LogInformation("Checking for updates");
    std::exception_ptr failure;
    try {
        auto result = co_await Updates->CheckForUpdatesAsync();
        co_await ApplyCheckResult(std::move(result));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Logger->LogError(failure, kCheckFailedMessage);
}

// A result without an update never empties a banner that is shown: a failed check looks the
// same as "no update", so only a server answer that names its latest version hides it.
Runtime::Task<> UpdateNotification::ApplyCheckResult(UpdateCheckResult result) {
    if (!result.UpdateAvailable) {
        // With no banner on screen the result can simply be stored. A shown banner gives way only
        // if the answer names a version, the shown update is optional and no download is running;
        // otherwise the old record stays, because the banner is still drawn from it.
        if (!isVisible_) {
            updateInfo_ = std::move(result);
        } else if (!result.LatestVersion.empty() && !updateInfo_->IsMandatory && !isDownloading_) {
            updateInfo_ = std::move(result);
            isVisible_ = false;
            StateHasChanged();
        }
        co_return;
    }
    // Stored before visibility is decided, since the render reads updateInfo_ as soon as
    // isVisible_ is true.
    updateInfo_ = std::move(result);
    // A mandatory update ignores both the user's switch and the dismissed version. An optional one
    // needs the switch on and a version other than the dismissed one: after dismissing 2.1,
    // another offer of 2.1 does not raise the banner, while 2.2 does. Neither case hides a banner
    // that is already shown.
    if (updateInfo_->IsMandatory) {
        isVisible_ = true;
    } else {
        if (!co_await Updates->IsUpdateCheckEnabled()) co_return;
        const auto dismissed = co_await Updates->GetDismissedVersion();
        if (dismissed != updateInfo_->LatestVersion) isVisible_ = true;
    }
    StateHasChanged();
}

Runtime::Task<> UpdateNotification::DownloadUpdate() {
    // Without an address nothing is touched, so the banner does not enter the downloading state.
    if (!updateInfo_ || updateInfo_->DownloadUrl.empty()) co_return;
    // A copy, because a timer check can replace updateInfo_ while the download is awaited; address
    // and mandatory flag must belong to the same update throughout.
    const UpdateCheckResult update = *updateInfo_;
    isDownloading_ = true;
    errorMessage_.reset();
    // A fresh record keeps an earlier run's Cancelled state or error message from being taken for
    // the outcome of this one.
    downloadProgress_ = DownloadProgress{};
    StateHasChanged();
    // The coroutine's own reference keeps the flag readable after the component is gone; reading
    // it through the member would not work then.
    const auto alive = alive_;
    std::exception_ptr failure;
    try {
        if (Updates->SupportsInAppDownload()) {
            downloadCancellation_ = std::make_unique<Runtime::CancellationTokenSource>();
            // Named, not a temporary of the co_await expression (GCC 12 destroys those twice).
            // A running download outlives the banner (it is not cancelled when the banner goes);
            // its reports and its end then reach nobody.
            Velmora::Shared::Services::IUpdateService::ProgressReceiver receiver =
                [this, alive](const DownloadProgress& progress) {
                    if (*alive) OnDownloadProgressChanged(progress);
                };
            // The receiver is a local of this coroutine and so lives until the awaited download
            // has ended.
            const auto download = Updates->DownloadUpdateWithProgressAsync(
                update.DownloadUrl, receiver, downloadCancellation_->Token());
            const bool ok = co_await download;
            // A cancelled download also ends here when it reports failure, but the user asked for
            // that, so no error appears. For other failures the service's own message is
            // preferred, and the localized text is used when it gave none.
            if (*alive && !ok &&
                (!downloadProgress_ || downloadProgress_->State != DownloadState::Cancelled)) {
                errorMessage_ = downloadProgress_ && downloadProgress_->ErrorMessage
                                    ? *downloadProgress_->ErrorMessage
                                    : std::string((*Loc)["Update.DownloadFailed"]);
            }
        } else {
            const bool ok = co_await Updates->DownloadUpdateAsync(update.DownloadUrl);
            // Once the browser has taken over, an optional banner has done its job and hides; a
            // mandatory one stays until the update is installed.
            if (ok && !update.IsMandatory) isVisible_ = false;
            if (!ok) errorMessage_ = std::string((*Loc)["Update.BrowserFailed"]);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Everything below touches members, so this check has to come first after the awaits.
    if (!*alive) co_return;
    if (failure) {
        Logger->LogError(failure, kDownloadFailedMessage);
        errorMessage_ = std::string((*Loc)["Update.UnexpectedError"]);
    }
    isDownloading_ = downloadProgress_ && downloadProgress_->State == DownloadState::Downloading;
    // With the source dropped, CancelDownload does nothing until the next in-app download creates
    // a new one.
    downloadCancellation_.reset();
    StateHasChanged();
}

// The service reports one record it keeps changing; the banner keeps a copy of each report.
void UpdateNotification::OnDownloadProgressChanged(const DownloadProgress& progress) {
    downloadProgress_ = progress;
    // The redraw is handed over without waiting for it, so a report does not hold up the download.
    Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }), "redraw");
}

// Only signals the token; DownloadUpdate itself sees the download end and cleans up. A call with
// no in-app download running has no effect.
void UpdateNotification::CancelDownload() {
    if (downloadCancellation_) downloadCancellation_->Cancel();
}

Runtime::Task<> UpdateNotification::DismissNotification() {
    isVisible_ = false;
    // ApplyCheckResult compares later offers with this stored version, so dismissal lasts for this
    // version and ends with the next one.
    if (updateInfo_) co_await Updates->SetDismissedVersion(updateInfo_->LatestVersion);
    StateHasChanged();
}

// Stores nothing, unlike a dismissal: the check after the delay finds the same version not
// dismissed and shows it again. Replacing the timer also drops the four-hourly checks in between,
// which could otherwise bring the banner back early.
void UpdateNotification::RemindLater() {
    isVisible_ = false;
    StateHasChanged();
    StartTimer(RemindLaterDelay);
}

// Clearing the flag first makes a running download's receiver ignore further reports. Resetting
// the subscription and the timer then ends the callbacks that capture this component.
void UpdateNotification::Dispose() {
    *alive_ = false;
    cultureChanged_.Reset();
    checkTimer_.reset();
}

// The last progress record outlives its download, so the flag and the state must agree.
// BuildProgress relies on a true result to dereference downloadProgress_.
bool UpdateNotification::IsInProgress() const {
    return isDownloading_ && downloadProgress_ &&
           downloadProgress_->State == DownloadState::Downloading;
}

void UpdateNotification::BuildRenderTree(RenderTreeBuilder& b) {
    // BuildVersions and BuildNotes dereference updateInfo_ without a test of their own and depend
    // on this one.
    if (isVisible_ && updateInfo_) {
        if (updateInfo_->IsMandatory) {
            BuildMandatory(b);
        } else {
            BuildOptional(b);
        }
    }
    b.Markup(kEndBlock);
}

// Has neither a close nor a later button, so the user cannot put the update off from here; the
// alert role has screen readers announce it at once.
void UpdateNotification::BuildMandatory(RenderTreeBuilder& b) {
    b.Element(
        "section",
        {{"class", "update-banner update-banner--mandatory"},
         {"data-scope", "update-banner"},
         {"role", "alert"}},
        [&] {
            b.Element("h2", {{"class", "update-banner__title"}}, (*Loc)["Update.RequiredTitle"]);
            BuildVersions(b, "Update.NewVersion", "Update.InstalledVersion");
            BuildNotes(b);
            b.Element("p", {{"class", "update-banner__required"}}, (*Loc)["Update.RequiredText"]);
            BuildError(b);
            BuildMainButton(b, true);
            BuildProgress(b, true);
        });
}

void UpdateNotification::BuildOptional(RenderTreeBuilder& b) {
    b.Element("section",
              {{"class", "update-banner"}, {"data-scope", "update-banner"}, {"role", "status"}},
              [&] {
                  b.Element("div", {{"class", "update-banner__header"}}, [&] {
                      b.Element("h2", {{"class", "update-banner__title"}},
                                (*Loc)["Update.AvailableTitle"]);
                      // Stays usable during a download: dismissing hides the banner but does not
                      // cancel, whereas the later button below is disabled until the download
                      // ends.
                      b.Element("button",
                                {{"type", "button"},
                                 {"class", "update-banner__close"},
                                 {"aria-label", std::string((*Loc)["Update.Dismiss"])}},
                                [&] {
                                    b.OnClick([this] { return DismissNotification(); });
                                    Icon::Draw(b, Icons::Close);
                                });
                  });
                  BuildVersions(b, "Update.OptionalNewVersion", "Update.OptionalInstalledVersion");
                  BuildNotes(b);
                  BuildError(b);
                  BuildProgress(b, false);
                  BuildMainButton(b, false);
                  b.Element("button",
                            {{"type", "button"},
                             {"class", "update-banner__later"},
                             {"disabled", isDownloading_}},
                            [&] {
                                b.OnClick([this] { RemindLater(); });
                                b.Text((*Loc)["Update.RemindLater"]);
                            });
              });
}

void UpdateNotification::BuildVersions(RenderTreeBuilder& b, std::string_view newKey,
                                       std::string_view installedKey) {
    b.Element("p", {{"class", "update-banner__version"}},
              (*Loc)(newKey, UpdateTexts::FormatVersion(updateInfo_->LatestVersion)));
    b.Element("p", {{"class", "update-banner__installed"}},
              (*Loc)(installedKey, UpdateTexts::FormatVersion(updateInfo_->CurrentVersion)));
}

void UpdateNotification::BuildNotes(RenderTreeBuilder& b) {
    // Release notes are the server's text: shown as text, never as markup.
    if (!updateInfo_->ReleaseNotes.empty()) {
        b.Element("p", {{"class", "update-banner__notes"}}, updateInfo_->ReleaseNotes);
    }
}

void UpdateNotification::BuildError(RenderTreeBuilder& b) {
    // An empty message counts as no error, so no blank box with a close button appears.
    if (!errorMessage_ || errorMessage_->empty()) return;
    b.Element("div", {{"class", "update-banner__error"}, {"role", "alert"}}, [&] {
        b.Element("span", {{"class", "update-banner__error-text"}}, *errorMessage_);
        b.Element("button",
                  {{"type", "button"},
                   {"class", "update-banner__error-close"},
                   {"aria-label", std::string((*Loc)["Update.CloseError"])}},
                  [&] {
                      b.OnClick([this] { errorMessage_.reset(); });
                      Icon::Draw(b, Icons::Close);
                  });
    });
}

// The button is disabled while isDownloading_ is set, which keeps a second DownloadUpdate from
// starting over the first. Its label then follows the reported state.
void UpdateNotification::BuildMainButton(RenderTreeBuilder& b, bool mandatory) {
    b.Element(
        "button",
        {{"type", "button"}, {"class", "update-banner__install"}, {"disabled", isDownloading_}},
        [&] {
            b.OnClick([this] { return DownloadUpdate(); });
            if (!isDownloading_) {
                b.Text((*Loc)[mandatory ? "Update.Install" : "Update.OptionalInstall"]);
                return;
            }
            const auto state =
                downloadProgress_ ? downloadProgress_->State : DownloadState::NotStarted;
            switch (state) {
                case DownloadState::Downloading:
                    b.Text((*Loc)["Update.Downloading"]);
                    break;
                case DownloadState::OpeningBrowser:
                    b.Text((*Loc)["Update.OpeningBrowser"]);
                    break;
                case DownloadState::Completed:
                    b.Text((*Loc)[mandatory ? "Update.Completed" : "Update.OptionalCompleted"]);
                    break;
                // Covers the time between the click and the first report, when the state is still
                // NotStarted, and any state without a label of its own.
                default:
                    b.Element("span",
                              {{"class", "update-banner__spinner"}, {"aria-hidden", "true"}});
                    b.Text((*Loc)[mandatory ? "Update.Preparing" : "Update.OptionalPreparing"]);
                    break;
            }
        });
}

void UpdateNotification::BuildProgress(RenderTreeBuilder& b, bool mandatory) {
    if (!IsInProgress()) return;
    const auto& progress = *downloadProgress_;
    b.Element("div", {{"class", "update-banner__progress"}}, [&] {
        b.Element("div", {{"class", "update-banner__bar"}}, [&] {
            // The fill's width is the percentage itself: a PercentComplete of 40 gives "width:
            // 40%".
            b.Element("div",
                      {{"class", "update-banner__fill"},
                       {"style", "width: " + std::to_string(progress.PercentComplete) + "%"}});
        });
        if (!mandatory) {
            b.Element("span", {{"class", "update-banner__percent"}},
                      std::to_string(progress.PercentComplete) + std::string(UpdateTexts::Percent));
        }
        // With a known total both layouts show the loaded and the total amount. Without one only
        // the mandatory layout shows the amount so far, as it has no percentage text; the optional
        // layout leaves it at the percentage.
        if (progress.TotalBytes) {
            b.Element("span", {{"class", "update-banner__amount"}},
                      UpdateTexts::FormatBytes(progress.BytesDownloaded) +
                          std::string(UpdateTexts::AmountSeparator) +
                          UpdateTexts::FormatBytes(*progress.TotalBytes));
        } else if (mandatory) {
            b.Element("span", {{"class", "update-banner__amount"}},
                      (*Loc)("Update.DownloadedSoFar",
                             UpdateTexts::FormatBytes(progress.BytesDownloaded)));
        }
        b.Element("button", {{"type", "button"}, {"class", "update-banner__cancel"}}, [&] {
            b.OnClick([this] { CancelDownload(); });
            b.Text((*Loc)["Update.Cancel"]);
        });
    });
}

}  // namespace Velmora::UI::Shared::Components
