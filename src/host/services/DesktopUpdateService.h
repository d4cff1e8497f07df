#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/linux/BrowserLauncher.h"
#include "host/linux/InstallerFile.h"
#include "host/linux/PreferencesFile.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/Dispatcher.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IDeviceInfoService.h"
#include "shared/services/IUpdateService.h"

namespace Velmora::Host::Services {

// The client's updates: asks the server for a newer version, downloads the Debian package into
// a private folder with progress, checks its detached signature against the keys the build
// trusts, hands it to the desktop's package opener and quits; when that fails the download
// address opens in the browser instead. Failures are single lines on the console; no operation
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

    // What the service needs of the platform besides its three server services.
    struct Platform {
        std::shared_ptr<Linux::PreferencesFile> Preferences;
        std::shared_ptr<Linux::BrowserLauncher> Browser;
        // Opens the dev server's loopback http addresses, which the browser launcher refuses,
        // when AllowLoopbackHttp is set (builds with tests only).
        std::shared_ptr<Linux::IUriLauncher> LoopbackBrowser;
        // Starts the package opener on a verified installer; throws when it cannot.
        std::function<void(const std::filesystem::path&)> OpenInstaller;
        // Asks the application to quit (posted to the UI thread by the service).
        std::function<void()> Quit;
        // The Ed25519 public keys (PEM) an installer may be signed with.
        std::vector<std::string_view> TrustedKeys;
        bool AllowLoopbackHttp = false;
        std::filesystem::path InstallerFolder;
        std::ostream* Console = nullptr;
        Runtime::Dispatcher* UiDispatcher = nullptr;
        std::string CurrentVersion;
        // The waits before the installer is opened and before the browser fallback.
        std::chrono::milliseconds SettleDelay{500};
    };

    // The private folder under the user's cache folder.
    static std::filesystem::path DefaultInstallerFolder();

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

    // The complete, flushed installer (still open).
    Runtime::Task<std::shared_ptr<Linux::InstallerFile>> DownloadToFileAsync(
        std::string address, Progress& record, ProgressReceiver report,
        Runtime::CancellationToken token);
    Runtime::Task<bool> FallbackToBrowserDownloadAsync(std::string address, Progress& record,
                                                       const ProgressReceiver& report);
    Runtime::Task<> LaunchInstallerAndExitAsync(std::string address,
                                                std::shared_ptr<Linux::InstallerFile> file);
    Runtime::Task<std::string> FetchSignatureAsync(std::string address);
    void OpenInBrowser(const std::string& address);
    std::filesystem::path NewInstallerPath() const;
    void WriteLine(std::string_view text, const std::exception_ptr& error) const;

    std::shared_ptr<Runtime::IHttpClientFactory> clients_;
    std::shared_ptr<Shared::Services::IApiUrlBuilder> urls_;
    std::shared_ptr<Shared::Services::IDeviceInfoService> device_;
    Platform platform_;
    // Reaches the UI thread only while its dispatcher exists.
    std::shared_ptr<Runtime::DispatcherLink> uiLink_;
};

}  // namespace Velmora::Host::Services
