#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "host/linux/ICredentialChooser.h"
#include "host/linux/ISavedPasswordSource.h"
#include "shared/services/ICredentialPickerService.h"

namespace Velmora::Host::Services {

// The saved-password pick of the Linux client: the Secret Service's saved web-form passwords of
// the account website, chosen in a native dialog. One pick at a time for the whole process; it
// never saves anything.
class CredentialPickerService : public Shared::Services::ICredentialPickerService {
public:
    CredentialPickerService(std::shared_ptr<Linux::ISavedPasswordSource> source,
                            std::shared_ptr<Linux::ICredentialChooser> chooser,
                            std::string accountWebsiteOrigin);

    // True once the availability check started by the constructor found a password saved for
    // the account website; false before it answered and when it found none or failed. It never
    // blocks: the check runs on the thread pool.
    bool IsSupported() const override;
    // Completes when the availability check has answered.
    Runtime::Task<> AvailabilityChecked() const { return availabilityChecked_; }
    // Nothing when a pick is already open, nothing is saved, the user dismisses the choice, the
    // chosen entry has no user name, the token is cancelled (at once; a later choice is
    // ignored) or anything fails.
    Runtime::Task<std::optional<Shared::Services::SavedCredential>> PickSavedCredentialAsync(
        Runtime::CancellationToken token) override;
    Runtime::Task<bool> TrySaveCredentialAsync(std::string username, std::string password,
                                               Runtime::CancellationToken token) override;

private:
    Runtime::Task<std::optional<Shared::Services::SavedCredential>> PickAsync();
    Runtime::Task<> CheckAvailabilityAsync();

    std::shared_ptr<Linux::ISavedPasswordSource> source_;
    std::shared_ptr<Linux::ICredentialChooser> chooser_;
    std::string origin_;
    std::atomic<int> isPicking_{0};
    std::atomic<bool> available_{false};
    Runtime::Task<> availabilityChecked_;
};

}  // namespace Velmora::Host::Services
