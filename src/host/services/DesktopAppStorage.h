#pragma once

#include <memory>

#include "host/linux/PreferencesFile.h"
#include "shared/services/IAppStorage.h"

namespace Velmora::Host::Services {

// IAppStorage over the preferences file. Works synchronously on the caller's thread; a failure of
// the file faults the returned task.
class DesktopAppStorage final : public Shared::Services::IAppStorage {
public:
    explicit DesktopAppStorage(std::shared_ptr<Linux::PreferencesFile> preferences);

    Runtime::Task<std::string> GetItemAsync(std::string key) override;
    Runtime::Task<> SetItemAsync(std::string key, std::string value) override;
    Runtime::Task<> RemoveItemAsync(std::string key) override;

private:
    std::shared_ptr<Linux::PreferencesFile> preferences_;
};

}  // namespace Velmora::Host::Services
