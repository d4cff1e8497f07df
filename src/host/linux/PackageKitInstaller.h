#pragma once

#include <filesystem>
#include <string>

#include "runtime/tasks/Task.h"

namespace Velmora::Host::Linux {

// Installs a package file through PackageKit, the desktop's package service
// (org.freedesktop.PackageKit on the system bus): it creates a transaction, asks it to install
// the file with InstallFiles and follows the transaction's ErrorCode and Finished signals until
// it ends. PackageKit asks the member for the right to install (its own authorisation prompt),
// so the wait lasts as long as the member takes. Each install runs on a thread of its own with
// its own bus connection; the result comes back to the awaiting dispatcher.
class PackageKitInstaller {
public:
    enum class Outcome {
        Installed,
        // PackageKit ran the transaction and it failed (Details says why).
        Failed,
        // The member did not give the right to install, or cancelled the prompt.
        Refused,
        // No PackageKit: no system bus, or no service of that name on it.
        Unavailable,
    };
    struct Result {
        Outcome Status = Outcome::Failed;
        std::string Details;
    };

    // The system bus; `busAddress` instead when given (a test's private bus).
    explicit PackageKitInstaller(std::string busAddress = {});

    // Never faults: every failure is a Result.
    Runtime::Task<Result> InstallAsync(std::filesystem::path package);

private:
    std::string busAddress_;
};

}  // namespace Velmora::Host::Linux
