#pragma once

#include <optional>
#include <string>

#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"
#include "shared/services/SavedCredential.h"

namespace Velmora::Shared::Services {

// Lets the user pick a user name and password the system saved for the account website.
class ICredentialPickerService {
public:
    virtual ~ICredentialPickerService() = default;

    // Whether the host can offer a pick; components offer it only when true.
    virtual bool IsSupported() const = 0;
    // The picked credential; nothing when nothing was picked (dismissed, none saved, a pick
    // already open, cancelled, failed).
    virtual Runtime::Task<std::optional<SavedCredential>> PickSavedCredentialAsync(
        Runtime::CancellationToken token) = 0;
    // Offers to save a credential; true when it was saved.
    virtual Runtime::Task<bool> TrySaveCredentialAsync(std::string username, std::string password,
                                                       Runtime::CancellationToken token) = 0;
};

}  // namespace Velmora::Shared::Services
