#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/linux/BrowserLauncher.h"
#include "host/linux/InstallerFile.h"
#include "host/linux/PackageKitInstaller.h"
#include "host/linux/PreferencesFile.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/Dispatcher.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IDeviceInfoService.h"
#include "shared/services/IUpdateService.h"

namespace Velmora::Host::Services {

// The client's updates: asks the server for a newer version, downloads the Debian package into
// a private folder with progress, verifies it (its detached signature against the keys the build
// trusts; its own version, read from its control data, against the announced one and the running
// one), installs it through the desktop's package service and restarts into the new version once
// the installation succeeded. A download that fails, or a desktop without a package service,
// falls back to opening the download address in the browser; a package that fails verification
// is deleted and nothing else is offered. Failures are single lines on the console; no operation
// faults its task.
class DesktopUpdateService final : public Shared::Services::IUpdateService {
public:
    static constexpr std::string_view UpdateCheckKey = "update_check_enabled";
    static constexpr std::string_view DismissedVersionKey = "dismissed_update_version";
    // The signature sits beside the package: its address is the package's path plus this.
    static constexpr std::string_view SignatureSuffix = ".sig";
    static constexpr std::string_view CancelledText = "The download was cancelled.";
    static constexpr std::string_view FallbackFailedText =
        "The download page could not be opened. Please download the update from the website.";
    static constexpr std::string_view InstallFailedText =
        "The update could not be installed. Velmora keeps running in its current version.";
    static constexpr std::string_view InstallRefusedText =
        "The update was not installed: the permission to install it was not given.";
    // The most a package may bring when the server announces no length.
    static constexpr std::int64_t DefaultMaxPackageBytes = 512LL * 1024 * 1024;

    // What the service needs of the platform besides its three server services.
    struct Platform {
        std::shared_ptr<Linux::PreferencesFile> Preferences;
        std::shared_ptr<Linux::BrowserLauncher> Browser;
        // Opens the dev server's loopback http addresses, which the browser launcher refuses,
        // when AllowLoopbackHttp is set (builds with VELMORA_LOOPBACK_UPDATES only).
        std::shared_ptr<Linux::IUriLauncher> LoopbackBrowser;
        // Installs a verified package (PackageKit).
        std::shared_ptr<Linux::PackageKitInstaller> Installer;
        // Starts the installed version in place of this one (posted to the UI thread).
        std::function<void()> Restart;
        // The member's text for a package that failed verification, in the current language.
        std::function<std::string()> NotVerifiedText;
        // The Ed25519 public keys (PEM) an installer may be signed with.
        std::vector<std::string_view> TrustedKeys;
        bool AllowLoopbackHttp = false;
        std::filesystem::path InstallerFolder;
        std::ostream* Console = nullptr;
        Runtime::Dispatcher* UiDispatcher = nullptr;
        std::string CurrentVersion;
        std::int64_t MaxPackageBytes = DefaultMaxPackageBytes;
        // The waits before the installer is verified and before the browser fallback.
        std::chrono::milliseconds SettleDelay{500};
    };

    // The private folder under the user's cache folder.
    static std::filesystem::path DefaultInstallerFolder();
    // Removes the packages an earlier run left in `folder` (run at start).
    static void ClearStaleInstallers(const std::filesystem::path& folder);

    DesktopUpdateService(std::shared_ptr<Runtime::IHttpClientFactory> clients,
                         std::shared_ptr<Shared::Services::IApiUrlBuilder> urls,
                         std::shared_ptr<Shared::Services::IDeviceInfoService> device,
                         Platform platform);

    bool SupportsInAppDownload() const override { return true; }
    std::string GetCurrentVersion() override { return platform_.CurrentVersion; }
    Runtime::Task<Shared::Services::UpdateCheckResult> CheckForUpdatesAsync() override;
    Runtime::Task<bool> DownloadUpdateWithProgressAsync(
        std::string downloadUrl, ProgressReceiver progress,
        Runtime::CancellationToken cancellationToken) override;
    Runtime::Task<bool> DownloadUpdateAsync(std::string downloadUrl) override;
    Runtime::Task<bool> InstallUpdateAsync() override;
    Runtime::Task<> SetUpdateCheckEnabled(bool enabled) override;
    Runtime::Task<bool> IsUpdateCheckEnabled() override;
    Runtime::Task<> SetDismissedVersion(std::string version) override;
    Runtime::Task<std::optional<std::string>> GetDismissedVersion() override;

    // An https address with a host and no user information (or, when allowed, an http address
    // of the loopback interface).
    static bool IsAllowedAddress(std::string_view uri, bool allowLoopbackHttp);
    // The signature's address: the suffix added to the path, the query kept.
    static std::string SignatureAddress(std::string_view downloadUrl);

private:
    using Progress = Shared::Services::DownloadProgress;
    enum class LaunchOutcome { Restarting, NotVerified, NoPackageService, Refused, Failed };

    // The complete, flushed installer (still open); a failed or cancelled download deletes it.
    Runtime::Task<std::shared_ptr<Linux::InstallerFile>> DownloadToFileAsync(
        std::string address, Progress& record, ProgressReceiver report,
        Runtime::CancellationToken token);
    Runtime::Task<bool> FallbackToBrowserDownloadAsync(std::string address, Progress& record,
                                                       const ProgressReceiver& report);
    // Verifies the package, installs it and asks for the restart; the package is deleted in
    // every case but the restart.
    Runtime::Task<LaunchOutcome> LaunchInstallerAndExitAsync(
        std::string address, std::shared_ptr<Linux::InstallerFile> file,
        std::optional<std::string> announcedVersion);
    // Why the package cannot be trusted; none when it can.
    Runtime::Task<std::optional<std::string>> VerifyAsync(
        std::string address, std::shared_ptr<Linux::InstallerFile> file,
        std::optional<std::string> announcedVersion);
    Runtime::Task<std::string> FetchSignatureAsync(std::string address);
    void OpenInBrowser(const std::string& address);
    std::filesystem::path NewInstallerPath() const;
    void WriteLine(std::string_view text, const std::exception_ptr& error) const;
    void WriteLine(std::string_view text) const;

    std::shared_ptr<Runtime::IHttpClientFactory> clients_;
    std::shared_ptr<Shared::Services::IApiUrlBuilder> urls_;
    std::shared_ptr<Shared::Services::IDeviceInfoService> device_;
    Platform platform_;
    // Reaches the UI thread only while its dispatcher exists.
    std::shared_ptr<Runtime::DispatcherLink> uiLink_;
    // The version the latest check that offered an update announced: a download must bring a
    // package of exactly this version.
    std::optional<std::string> announcedVersion_;
};

}  // namespace Velmora::Host::Services
