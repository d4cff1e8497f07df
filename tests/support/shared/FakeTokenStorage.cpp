/*
 * Holds tokens in one Contents value, guarded with the failure by a single mutex. The getters go
 * through Read, and the writers change the values and raise their own counter under one lock. A
 * set failure is returned before anything changes, so failed writes are not counted.
 */
#include "support/shared/FakeTokenStorage.h"

namespace Velmora::Shared::Testing {

// Seeding leaves the counters at zero. An empty argument is stored as a present, empty value, not
// as a missing one.
FakeTokenStorage::FakeTokenStorage(std::string accessToken, std::string refreshToken,
                                   std::string userId) {
    contents_.AccessToken = std::move(accessToken);
    contents_.RefreshToken = std::move(refreshToken);
    contents_.UserId = std::move(userId);
}

// The member pointer picks the value to return, so locking and the failure check are written once
// for the three getters.
Runtime::Task<std::optional<std::string>> FakeTokenStorage::Read(
    std::optional<std::string> Contents::*field) {
    std::lock_guard lock(mutex_);
    if (failure_) return Runtime::FromException<std::optional<std::string>>(failure_);
    return Runtime::Task<std::optional<std::string>>::FromResult(contents_.*field);
}

Runtime::Task<std::optional<std::string>> FakeTokenStorage::GetAccessTokenAsync() {
    return Read(&Contents::AccessToken);
}

Runtime::Task<std::optional<std::string>> FakeTokenStorage::GetRefreshTokenAsync() {
    return Read(&Contents::RefreshToken);
}

Runtime::Task<std::optional<std::string>> FakeTokenStorage::GetUserIdAsync() {
    return Read(&Contents::UserId);
}

Runtime::Task<> FakeTokenStorage::StoreTokensAsync(Models::Auth::LoginResponse response) {
    std::lock_guard lock(mutex_);
    if (failure_) return Runtime::FromException<void>(failure_);
    contents_.AccessToken = std::move(response.AccessToken);
    contents_.RefreshToken = std::move(response.RefreshToken);
    contents_.UserId = std::move(response.UserId);
    ++contents_.StoreCount;
    return Runtime::CompletedTask();
}

Runtime::Task<> FakeTokenStorage::UpdateAccessTokenAsync(std::string accessToken) {
    std::lock_guard lock(mutex_);
    if (failure_) return Runtime::FromException<void>(failure_);
    // The refresh token and user id stay as they were.
    contents_.AccessToken = std::move(accessToken);
    ++contents_.UpdateCount;
    return Runtime::CompletedTask();
}

Runtime::Task<> FakeTokenStorage::ClearTokensAsync() {
    std::lock_guard lock(mutex_);
    if (failure_) return Runtime::FromException<void>(failure_);
    // Reset makes the values absent rather than empty. The call is counted even when nothing was
    // stored.
    contents_.AccessToken.reset();
    contents_.RefreshToken.reset();
    contents_.UserId.reset();
    ++contents_.ClearCount;
    return Runtime::CompletedTask();
}

// Copies values and counters under one lock, so they belong to the same moment.
FakeTokenStorage::Contents FakeTokenStorage::Snapshot() const {
    std::lock_guard lock(mutex_);
    return contents_;
}

void FakeTokenStorage::SetFailure(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
}

}  // namespace Velmora::Shared::Testing
