/*
 * Checks for a newer package, downloads it, verifies it, has the package service install it and
 * then restarts the program. CheckForUpdatesAsync remembers the announced version, and a later
 * download is accepted only if its package carries exactly that version, so the check has to come
 * first. One progress record travels by reference through the download and the browser fallback
 * and is reported at each change of state. A failed download or an absent package service leads to
 * the browser, while a failed verification or installation ends the attempt. The preference
 * methods at the end are independent of this path.
 */
#include "host/services/DesktopUpdateService.h"

#include <ctime>
#include <stdexcept>
#include <system_error>

#include "host/HostComposition.h"
#include "host/linux/DebianVersion.h"
#include "host/linux/UriParts.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/http/HttpRequestException.h"
#include "runtime/http/LimitedContentStream.h"
#include "runtime/io/XdgFolders.h"
#include "runtime/tasks/ExceptionMessage.h"
#include "runtime/tasks/OperationCanceledException.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/tasks/ThreadPool.h"
#include "runtime/text/UriEscape.h"

namespace Velmora::Host::Services {

using Shared::Services::DownloadState;
using Shared::Services::UpdateCheckResult;

namespace {

// The size of one read of the package in bytes, and so the most that is written between two looks
// at the cancellation token.
constexpr std::size_t kChunkSize = 81920;
// The shortest time between two progress reports while the package is being read.
constexpr std::chrono::milliseconds kReportInterval{100};
// A wait after the file is complete. It is the last step that takes the cancellation token; from
// verification on, a cancel no longer has an effect.
constexpr std::chrono::milliseconds kCompletionDelay{100};
// Set on the client of the package download only; the signature request leaves its client's
// timeout alone.
constexpr std::chrono::minutes kDownloadTimeout{10};
// Ed25519 signatures are 64 bytes; anything much larger is not a signature.
constexpr std::size_t kMaxSignatureSize = 1024;
constexpr std::string_view kPlatformQuery = "?platform=";
constexpr std::string_view kVersionQuery = "&currentVersion=";
// Prefix and extension both name new packages and pick out the stale ones. Changing either means
// that packages left under the old name are no longer cleared.
constexpr std::string_view kInstallerPrefix = "velmora-update-";
constexpr const char* kInstallerTimeFormat = "%Y%m%d-%H%M%S";
constexpr std::string_view kInstallerExtension = ".deb";

// Changes A to Z only, whatever the locale, and leaves other bytes as they are, so UTF-8 text
// stays intact.
std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool IsLoopbackHost(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// The console line's opening words for a failed download, by kind of failure.
std::string_view DownloadFailureText(const std::exception_ptr& failure) {
    // Rethrows to sort the failure by type, so the pointer must hold an exception.
    try {
        std::rethrow_exception(failure);
    } catch (const Runtime::HttpRequestException&) {
        return "Downloading the update failed: ";
    } catch (const std::system_error&) {
        return "Saving the update failed: ";
    } catch (...) {
        return "The update download failed: ";
    }
}

}  // namespace

std::filesystem::path DesktopUpdateService::DefaultInstallerFolder() {
    return Runtime::XdgFolders::AppCacheFolder() / "updates";
}

void DesktopUpdateService::ClearStaleInstallers(const std::filesystem::path& folder) {
    std::error_code error;
    // With the error_code form, a folder that does not exist gives an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // is_regular_file follows links, so a link to a regular file would pass it; the second
        // test keeps links out.
        if (entry.is_regular_file(error) && !entry.is_symlink(error) &&
            name.starts_with(kInstallerPrefix) && name.ends_with(kInstallerExtension)) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

// The link to the UI dispatcher is taken from the member platform_, not from the parameter, which
// has been moved from by then. This relies on platform_ being initialised before uiLink_. Without
// a dispatcher the link is null and the restart runs directly.
DesktopUpdateService::DesktopUpdateService(
    std::shared_ptr<Runtime::IHttpClientFactory> clients,
    std::shared_ptr<Shared::Services::IApiUrlBuilder> urls,
    std::shared_ptr<Shared::Services::IDeviceInfoService> device, Platform platform)
    : clients_(std::move(clients)),
      urls_(std::move(urls)),
      device_(std::move(device)),
      platform_(std::move(platform)),
      uiLink_(platform_.UiDispatcher != nullptr ? platform_.UiDispatcher->Link() : nullptr) {}

bool DesktopUpdateService::IsAllowedAddress(std::string_view uri, bool allowLoopbackHttp) {
    const auto parts = Linux::UriParts::Parse(uri);
    if (!parts || parts->Host.empty() || parts->HasUserInfo) return false;
    if (parts->Scheme == "https") return true;
    return allowLoopbackHttp && parts->Scheme == "http" && IsLoopbackHost(parts->Host);
}

std::string DesktopUpdateService::SignatureAddress(std::string_view downloadUrl) {
    // Without a query or fragment this is npos, and the substr below then takes the whole address.
    const auto end = downloadUrl.find_first_of("?#");
    std::string address(downloadUrl.substr(0, end));
    // An address without a path ("https://host?t=1") gets the root path first: the suffix must
    // extend the path, never the host name or the port.
    if (const auto scheme = address.find("://");
        scheme != std::string::npos && address.find('/', scheme + 3) == std::string::npos) {
        address += '/';
    }
    address += SignatureSuffix;
    if (end != std::string_view::npos) address += downloadUrl.substr(end);
    return address;
}

void DesktopUpdateService::WriteLine(std::string_view text, const std::exception_ptr& error) const {
    WriteLine(std::string(text) + Runtime::ExceptionMessage(error));
}

void DesktopUpdateService::WriteLine(std::string_view text) const {
    if (platform_.Console == nullptr) return;
    *platform_.Console << text << std::endl;
}

// Reports a failure through the console line and a blank result instead of a faulted task, so a
// caller cannot tell a failed check from one that found no update.
Runtime::Task<UpdateCheckResult> DesktopUpdateService::CheckForUpdatesAsync() {
    UpdateCheckResult result;
    std::exception_ptr failure;
    try {
        auto client = clients_->CreateClient(HostComposition::PlainClientName);
        const auto detail = co_await device_->GetDeviceDetailAsync();
        if (detail.Platform.empty()) throw std::runtime_error("the device names no platform");
        const std::string current = GetCurrentVersion();
        // Platform Linux and version 1.2+b1 give ?platform=linux&currentVersion=1.2%2Bb1. Escaping
        // matters for the plus sign, which many servers would otherwise read as a space.
        const std::string uri = urls_->VersionCheck() + std::string(kPlatformQuery) +
                                Runtime::UriEscape::EscapeDataString(AsciiLower(detail.Platform)) +
                                std::string(kVersionQuery) +
                                Runtime::UriEscape::EscapeDataString(current);
        auto answer =
            co_await Runtime::HttpJson::GetFromJsonAsync<std::optional<UpdateCheckResult>>(client,
                                                                                           uri);
        // A JSON null comes back as an empty optional and leaves the default result in place.
        if (answer) result = std::move(*answer);
        // Overwrites whatever the answer held in this field with the version of the running
        // program.
        result.CurrentVersion = current;
        if (result.UpdateAvailable && !result.LatestVersion.empty()) {
            // VerifyAsync compares the package with this value. A check that finds nothing leaves
            // an earlier announcement standing.
            announcedVersion_ = result.LatestVersion;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        WriteLine("Checking for updates failed: ", failure);
        // Starts afresh because the exception may have come after part of the answer was already
        // taken over.
        result = UpdateCheckResult{};
        result.CurrentVersion = GetCurrentVersion();
    }
    co_return result;
}

// Builds the prefix, the local time as YYYYMMDD-HHMMSS and the extension. The stamp has 15
// characters and fits the buffer. Its resolution is one second, so two calls within the same
// second give the same path.
std::filesystem::path DesktopUpdateService::NewInstallerPath() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, kInstallerTimeFormat, &local);
    return platform_.InstallerFolder /
           (std::string(kInstallerPrefix) + stamp + std::string(kInstallerExtension));
}

// Gives true when the update was installed or the browser was opened, false otherwise.
// Cancellation and download failures are only noted in the handlers and dealt with after them,
// because the fallback has to be awaited and co_await is not allowed in a handler.
Runtime::Task<bool> DesktopUpdateService::DownloadUpdateWithProgressAsync(
    std::string downloadUrl, ProgressReceiver progress, Runtime::CancellationToken token) {
    Progress record;
    record.State = DownloadState::Downloading;
    const auto report = [&] {
        if (progress) progress(record);
    };
    report();
    // The announcement this download answers; a check while it runs does not change it.
    const std::optional<std::string> announced = announcedVersion_;

    std::shared_ptr<Linux::InstallerFile> file;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        file = co_await DownloadToFileAsync(downloadUrl, record, progress, token);
        co_await Runtime::Delay(kCompletionDelay, token);
    } catch (const Runtime::OperationCanceledException&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (cancelled) {
        // The file is set only if the cancel came during the completion delay; a cancel during the
        // download has already deleted its file in DownloadToFileAsync.
        if (file) file->Delete();
        record.State = DownloadState::Cancelled;
        record.ErrorMessage = std::string(CancelledText);
        report();
        co_return false;
    }
    if (failure) {
        WriteLine(DownloadFailureText(failure), failure);
        // A refused address also ends up here; OpenInBrowser applies the same test, so that case
        // finishes as Failed without opening anything.
        co_return co_await FallbackToBrowserDownloadAsync(downloadUrl, record, progress);
    }

    record.BytesDownloaded = record.TotalBytes.value_or(0);
    record.PercentComplete = 100;
    // Completed refers to the download and is not the last word: verification and installation
    // follow and can still turn the state into Failed or OpeningBrowser.
    record.State = DownloadState::Completed;
    record.FilePath = file->Path().string();
    report();
    const auto outcome = co_await LaunchInstallerAndExitAsync(downloadUrl, file, announced);
    switch (outcome) {
        case LaunchOutcome::Restarting:
            co_return true;
        case LaunchOutcome::NoPackageService:
            // The downloaded package has been deleted by now, so the user fetches it again through
            // the browser.
            co_return co_await FallbackToBrowserDownloadAsync(downloadUrl, record, progress);
        case LaunchOutcome::NotVerified:
            // Without a text provider the key itself is shown as the message.
            record.ErrorMessage = platform_.NotVerifiedText ? platform_.NotVerifiedText()
                                                            : std::string("Update.NotVerified");
            break;
        case LaunchOutcome::Refused:
            record.ErrorMessage = std::string(InstallRefusedText);
            break;
        case LaunchOutcome::Failed:
            record.ErrorMessage = std::string(InstallFailedText);
            break;
    }
    record.State = DownloadState::Failed;
    report();
    co_return false;
}

// Returns a complete, flushed file or throws. The record is a reference into the caller's
// coroutine, so the caller must await this task before the record goes away.
Runtime::Task<std::shared_ptr<Linux::InstallerFile>> DesktopUpdateService::DownloadToFileAsync(
    std::string address, Progress& record, ProgressReceiver report,
    Runtime::CancellationToken token) {
    // Tested before the folder is prepared or a request is sent, so a refused address has no side
    // effects.
    if (!IsAllowedAddress(address, platform_.AllowLoopbackHttp)) {
        throw std::invalid_argument("the download address is not an https address");
    }
    Linux::InstallerFile::PrepareFolder(platform_.InstallerFolder);
    auto client = clients_->CreateClient(HostComposition::PlainClientName);
    client->SetTimeout(kDownloadTimeout);
    // Returns once the headers are in, so the body is read piece by piece below instead of being
    // held in memory as a whole.
    auto response = co_await client->GetAsync(
        address, Runtime::HttpCompletionOption::ResponseHeadersRead, token);
    response->EnsureSuccessStatusCode();
    // May be empty when the server announces no length; the percentage then stays at 0 during the
    // download.
    record.TotalBytes = response->Content()->Length();
    // At most the announced length, and never more than the limit: a larger announcement fails
    // here, before the file is made.
    auto opening = Runtime::LimitedContentStream::OpenAsync(response->Content(),
                                                            platform_.MaxPackageBytes, token);
    auto body = co_await opening;
    auto file = std::make_shared<Linux::InstallerFile>(NewInstallerPath());

    // A download that fails or is cancelled leaves no partial package behind.
    std::exception_ptr failure;
    try {
        std::vector<std::uint8_t> buffer(kChunkSize);
        std::int64_t total = 0;
        std::optional<std::chrono::steady_clock::time_point> lastReport;
        while (true) {
            // Zero bytes mean the end of the body.
            const std::size_t read = co_await body->ReadAsync(buffer, token);
            if (read == 0) break;
            file->Write(std::span<const std::uint8_t>(buffer.data(), read));
            token.ThrowIfCancellationRequested();
            total += static_cast<std::int64_t>(read);
            // The first piece is reported at once because lastReport is still empty. With pieces
            // at 0, 40 and 120 ms, the second is written but not reported, and the third reports
            // the total of all three.
            if (lastReport && std::chrono::steady_clock::now() - *lastReport < kReportInterval) {
                continue;
            }
            record.BytesDownloaded = total;
            // Multiplies before dividing, since the integer division would otherwise give 0 until
            // the end: 81920 of 1000000 bytes give 8. A length of 0 is kept out of the division.
            record.PercentComplete = record.TotalBytes && *record.TotalBytes > 0
                                         ? static_cast<int>(total * 100 / *record.TotalBytes)
                                         : 0;
            if (report) report(record);
            lastReport = std::chrono::steady_clock::now();
        }
        // The task is named: a lambda temporary inside the co_await expression would be
        // destroyed twice by GCC 12.
        const Runtime::Task<> flushed =
            Runtime::ThreadPool::Shared().RunAsync([file] { file->Flush(); });
        // The flush runs on the thread pool, so waiting for the disk does not hold up this thread;
        // the lambda holds its own reference to the file.
        co_await flushed;
        // Catches a cancel that came in during the flush, which takes no token itself.
        token.ThrowIfCancellationRequested();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        file->Delete();
        std::rethrow_exception(failure);
    }
    co_return file;
}

// Takes no cancellation token. An error status or a body beyond the limit surfaces as an
// exception, which VerifyAsync turns into a refusal.
Runtime::Task<std::string> DesktopUpdateService::FetchSignatureAsync(std::string address) {
    auto client = clients_->CreateClient(HostComposition::PlainClientName);
    auto response =
        co_await client->GetAsync(address, Runtime::HttpCompletionOption::ResponseHeadersRead);
    response->EnsureSuccessStatusCode();
    auto opening = Runtime::LimitedContentStream::OpenAsync(response->Content(), kMaxSignatureSize);
    auto body = co_await opening;
    std::string signature;
    // Has room for one byte more than the limit.
    std::vector<std::uint8_t> buffer(kMaxSignatureSize + 1);
    while (true) {
        const std::size_t read = co_await body->ReadAsync(buffer);
        if (read == 0) break;
        signature.append(reinterpret_cast<const char*>(buffer.data()), read);
    }
    co_return signature;
}

// Returns nothing when the package is accepted, otherwise the reason as the end of a console
// sentence. The signature is tested before the control data is read, so the version compared below
// comes from a package whose signature has verified.
Runtime::Task<std::optional<std::string>> DesktopUpdateService::VerifyAsync(
    std::string address, std::shared_ptr<Linux::InstallerFile> file,
    std::optional<std::string> announcedVersion) {
    std::string signature;
    try {
        signature = co_await FetchSignatureAsync(SignatureAddress(address));
    } catch (const std::exception& e) {
        co_return std::string("its signature could not be fetched: ") + e.what();
    }
    if (!file->IsSignedBy(signature, platform_.TrustedKeys)) {
        co_return std::string("its signature does not verify");
    }
    // The signature holds for any package the key ever signed: an older one must not come back.
    const auto version = file->ControlField("Version");
    if (!version) co_return std::string("its control data names no version");
    // With 2.1 announced, a correctly signed 2.0 is refused. With no announcement remembered,
    // every package is refused.
    if (!announcedVersion || Linux::DebianVersion::Compare(*version, *announcedVersion) != 0) {
        co_return "it is version " + *version + ", not the announced " +
            announcedVersion.value_or("(none)");
    }
    // Equal versions are refused too: while 2.1 is running, an announced 2.1 is not installed
    // again.
    if (Linux::DebianVersion::Compare(*version, platform_.CurrentVersion) <= 0) {
        co_return "its version " + *version + " is not newer than the running " +
            platform_.CurrentVersion;
    }
    co_return std::nullopt;
}

Runtime::Task<DesktopUpdateService::LaunchOutcome>
DesktopUpdateService::LaunchInstallerAndExitAsync(std::string address,
                                                  std::shared_ptr<Linux::InstallerFile> file,
                                                  std::optional<std::string> announcedVersion) {
    co_await Runtime::Delay(platform_.SettleDelay);
    const auto untrusted = co_await VerifyAsync(address, file, announcedVersion);
    if (untrusted) {
        // Deleted before the result is returned, so a package that failed verification does not
        // stay in the folder.
        file->Delete();
        WriteLine("The update could not be verified and was deleted: " + *untrusted);
        co_return LaunchOutcome::NotVerified;
    }
    using Installed = Linux::PackageKitInstaller::Outcome;
    // Starts out as unavailable, so a platform without an installer takes the same path to the
    // browser as one whose package service does not answer.
    Linux::PackageKitInstaller::Result result{Installed::Unavailable, "no package service"};
    if (platform_.Installer) {
        auto installing = platform_.Installer->InstallAsync(file->Path());
        result = co_await installing;
    }
    // Installed or not, the package has served: a later attempt downloads it again.
    file->Delete();
    switch (result.Status) {
        case Installed::Installed:
            if (platform_.Restart) {
                if (uiLink_ != nullptr) {
                    // Posted to the UI dispatcher where there is one, because this coroutine may
                    // have resumed on another thread.
                    uiLink_->Post(platform_.Restart);
                } else {
                    platform_.Restart();
                }
            }
            // Also returned when no restart function is set; the caller then only learns that the
            // installation succeeded.
            co_return LaunchOutcome::Restarting;
        case Installed::Unavailable:
            WriteLine("The package service is not available: " + result.Details);
            co_return LaunchOutcome::NoPackageService;
        case Installed::Refused:
            WriteLine("Installing the update was refused: " + result.Details);
            co_return LaunchOutcome::Refused;
        case Installed::Failed:
            // Leaves the switch for the shared ending below, which reports the failure.
            break;
    }
    WriteLine("Installing the update failed: " + result.Details);
    co_return LaunchOutcome::Failed;
}

// Returns normally when the address was handed to a browser and throws otherwise; both callers
// turn the exception into a false result.
void DesktopUpdateService::OpenInBrowser(const std::string& address) {
    if (!IsAllowedAddress(address, platform_.AllowLoopbackHttp)) {
        throw std::invalid_argument("the download address is not an https address");
    }
    // Used only for addresses that the regular launcher does not open, and only where loopback
    // http is allowed. The launch is not awaited, so a failure in it does not reach the caller.
    if (platform_.AllowLoopbackHttp && platform_.LoopbackBrowser &&
        !Linux::BrowserLauncher::IsOpenable(address)) {
        Runtime::FireAndForget(platform_.LoopbackBrowser->LaunchAsync(address),
                               "opening the download page");
        return;
    }
    // Any outcome other than Launched counts as a failure.
    if (platform_.Browser->Open(address, /*fromUser=*/true) !=
        Linux::BrowserLauncher::Outcome::Launched) {
        throw std::runtime_error("the browser launcher refused the download address");
    }
}

// Completed here means that the browser was opened, not that the package has arrived. The record
// must outlive the task, so callers await it.
Runtime::Task<bool> DesktopUpdateService::FallbackToBrowserDownloadAsync(
    std::string address, Progress& record, const ProgressReceiver& report) {
    std::exception_ptr failure;
    try {
        record.State = DownloadState::OpeningBrowser;
        // Clears an earlier message, so the opening state is not shown with an old error.
        record.ErrorMessage.reset();
        if (report) report(record);
        co_await Runtime::Delay(platform_.SettleDelay);
        OpenInBrowser(address);
        record.State = DownloadState::Completed;
        if (report) report(record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    WriteLine("Opening the download page failed: ", failure);
    record.State = DownloadState::Failed;
    record.ErrorMessage = std::string(FallbackFailedText);
    if (report) report(record);
    co_return false;
}

// Not a coroutine: the browser is opened before the method returns, and a failure becomes false
// instead of a faulted task.
Runtime::Task<bool> DesktopUpdateService::DownloadUpdateAsync(std::string downloadUrl) {
    try {
        OpenInBrowser(downloadUrl);
        return Runtime::Task<bool>::FromResult(true);
    } catch (...) {
        WriteLine("Opening the download page failed: ", std::current_exception());
        return Runtime::Task<bool>::FromResult(false);
    }
}

Runtime::Task<bool> DesktopUpdateService::InstallUpdateAsync() {
    return Runtime::Task<bool>::FromResult(false);
}

Runtime::Task<> DesktopUpdateService::SetUpdateCheckEnabled(bool enabled) {
    try {
        platform_.Preferences->Set(std::string(UpdateCheckKey), enabled ? "true" : "false");
        return Runtime::CompletedTask();
    } catch (...) {
        // Since this is no coroutine, an exception would otherwise leave the call itself; here it
        // is put into the task, where an awaiting caller expects it.
        return Runtime::FromException<void>(std::current_exception());
    }
}

Runtime::Task<bool> DesktopUpdateService::IsUpdateCheckEnabled() {
    try {
        // Compares an optional with the text, so a missing entry differs from "false" and the
        // check is on by default; any other stored text also counts as on.
        return Runtime::Task<bool>::FromResult(
            platform_.Preferences->Get(std::string(UpdateCheckKey)) != "false");
    } catch (...) {
        return Runtime::FromException<bool>(std::current_exception());
    }
}

Runtime::Task<> DesktopUpdateService::SetDismissedVersion(std::string version) {
    try {
        // An empty version means that nothing is dismissed, and is stored as the absence of the
        // key.
        if (version.empty()) {
            platform_.Preferences->Remove(std::string(DismissedVersionKey));
        } else {
            platform_.Preferences->Set(std::string(DismissedVersionKey), version);
        }
        return Runtime::CompletedTask();
    } catch (...) {
        return Runtime::FromException<void>(std::current_exception());
    }
}

Runtime::Task<std::optional<std::string>> DesktopUpdateService::GetDismissedVersion() {
    try {
        auto version = platform_.Preferences->Get(std::string(DismissedVersionKey));
        // An entry that is present but empty reads like a missing one, matching what
        // SetDismissedVersion does with an empty version.
        if (version && version->empty()) version.reset();
        return Runtime::Task<std::optional<std::string>>::FromResult(std::move(version));
    } catch (...) {
        return Runtime::FromException<std::optional<std::string>>(std::current_exception());
    }
}

}  // namespace Velmora::Host::Services
