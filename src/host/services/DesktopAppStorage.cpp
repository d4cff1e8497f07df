/*
 * Adapts the preferences file to the task-based storage interface, passing each call straight on
 * to the shared PreferencesFile.
 */
#include "host/services/DesktopAppStorage.h"

namespace Velmora::Host::Services {

DesktopAppStorage::DesktopAppStorage(std::shared_ptr<Linux::PreferencesFile> preferences)
    : preferences_(std::move(preferences)) {}

Runtime::Task<std::string> DesktopAppStorage::GetItemAsync(std::string key) {
    // A missing key reads as an empty string, the same as a stored empty value.
    co_return preferences_->Get(key).value_or(std::string());
}

Runtime::Task<> DesktopAppStorage::SetItemAsync(std::string key, std::string value) {
    preferences_->Set(key, value);
    co_return;
}

Runtime::Task<> DesktopAppStorage::RemoveItemAsync(std::string key) {
    preferences_->Remove(key);
    co_return;
}

}  // namespace Velmora::Host::Services
