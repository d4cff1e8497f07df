#pragma once

#include <optional>
#include <string>

#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

// The user's keychain: secret text values under a key of ours. Failures throw KeychainException,
// whose kind tells a keychain that is not there at all from a call that may work when tried
// again.
class IKeychain {
public:
    virtual ~IKeychain() = default;

    // The stored value, or nullopt when there is none. An entry that is there but cannot be read
    // (a locked keyring) is a failure, never nullopt.
    virtual Runtime::Task<std::optional<std::string>> GetAsync(std::string key) = 0;
    virtual Runtime::Task<> SetAsync(std::string key, std::string value) = 0;
    // Completes whether or not an entry existed.
    virtual Runtime::Task<> RemoveAsync(std::string key) = 0;
};

}  // namespace Velmora::Shared::Services
