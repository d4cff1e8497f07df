/*
 * Serves storage calls from a map without waiting, with one mutex guarding both the map and the
 * failure. The three storage operations check the failure before they touch the map, so a failing
 * call changes nothing. Items, SetItems and SetFailure ignore it, so a test can inspect or prepare
 * the contents at any time.
 */
#include "support/shared/FakeAppStorage.h"

namespace Velmora::Shared::Testing {

Runtime::Task<std::string> FakeAppStorage::GetItemAsync(std::string key) {
    std::lock_guard lock(mutex_);
    if (failure_) return Runtime::FromException<std::string>(failure_);
    const auto found = items_.find(key);
    return Runtime::Task<std::string>::FromResult(found == items_.end() ? std::string()
                                                                        : found->second);
}

Runtime::Task<> FakeAppStorage::SetItemAsync(std::string key, std::string value) {
    std::lock_guard lock(mutex_);
    if (failure_) return Runtime::FromException<void>(failure_);
    items_.insert_or_assign(std::move(key), std::move(value));
    return Runtime::CompletedTask();
}

Runtime::Task<> FakeAppStorage::RemoveItemAsync(std::string key) {
    std::lock_guard lock(mutex_);
    if (failure_) return Runtime::FromException<void>(failure_);
    // Removing an absent key succeeds and changes nothing.
    items_.erase(key);
    return Runtime::CompletedTask();
}

std::map<std::string, std::string> FakeAppStorage::Items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

// Replaces the whole map; earlier entries are not merged.
void FakeAppStorage::SetItems(std::map<std::string, std::string> items) {
    std::lock_guard lock(mutex_);
    items_ = std::move(items);
}

// A null pointer makes the operations work again.
void FakeAppStorage::SetFailure(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
}

}  // namespace Velmora::Shared::Testing
