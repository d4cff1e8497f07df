#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"
#include "shared/services/DownloadProgress.h"
#include "shared/services/UpdateCheckResult.h"

namespace Velmora::Shared::Services {

// Application update check and installer download.
class IUpdateService {
public:
    // Receives each progress report of a download; may be empty (nobody listens).
    using ProgressReceiver = std::function<void(const DownloadProgress&)>;

    virtual ~IUpdateService() = default;

    // Whether the client can download and start the installer itself.
    virtual bool SupportsInAppDownload() const = 0;
    // Never faults: a failed check yields a result with no update.
    virtual Runtime::Task<UpdateCheckResult> CheckForUpdatesAsync() = 0;
    // Opens the download address in the system browser; true when the browser was asked to.
    virtual Runtime::Task<bool> DownloadUpdateAsync(std::string downloadUrl) = 0;
    // Reports progress while downloading; true on success.
    virtual Runtime::Task<bool> DownloadUpdateWithProgressAsync(
        std::string downloadUrl, ProgressReceiver progress,
        Runtime::CancellationToken cancellationToken) = 0;
    // Whether an install was started.
    virtual Runtime::Task<bool> InstallUpdateAsync() = 0;
    virtual std::string GetCurrentVersion() = 0;
    virtual Runtime::Task<> SetUpdateCheckEnabled(bool enabled) = 0;
    virtual Runtime::Task<bool> IsUpdateCheckEnabled() = 0;
    // Remembers the version whose notice the user dismissed.
    virtual Runtime::Task<> SetDismissedVersion(std::string version) = 0;
    // nullopt when no version was dismissed.
    virtual Runtime::Task<std::optional<std::string>> GetDismissedVersion() = 0;
};

}  // namespace Velmora::Shared::Services
