#pragma once

#include <string>

#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

// Plain key-value text storage that survives restarts; never used for secrets.
class IAppStorage {
public:
    virtual ~IAppStorage() = default;

    // The stored value, or the empty string when the key is absent.
    virtual Runtime::Task<std::string> GetItemAsync(std::string key) = 0;
    virtual Runtime::Task<> SetItemAsync(std::string key, std::string value) = 0;
    // Removing an absent key is no error.
    virtual Runtime::Task<> RemoveItemAsync(std::string key) = 0;
};

}  // namespace Velmora::Shared::Services
