/*
 * Keeps three session values in the keychain and switches to an in-memory map once the keychain
 * reports itself unavailable. The public operations take the lock and then call the private
 * helpers, which rely on it being held and do not take it themselves. Each helper checks the
 * fallback flag first, tries the keychain otherwise, and repeats its work on the map when the
 * failure is of the unavailable kind. Other failures reach the caller, after some retries in the
 * case of a transient removal failure.
 */
#include "host/services/DesktopTokenStorage.h"

#include <chrono>
#include <exception>

#include "runtime/tasks/SemaphoreRelease.h"
#include "runtime/tasks/TaskCombinators.h"
#include "shared/services/KeychainException.h"

namespace Velmora::Host::Services {

using Shared::Services::KeychainErrorKind;
using Shared::Services::KeychainException;

namespace {

// The kind of a keychain failure; nullopt for any other failure.
std::optional<KeychainErrorKind> KindOf(const std::exception_ptr& error) {
    // Rethrowing is how the type behind an exception_ptr is found out. The pointer must not be
    // null, which holds for the callers here: they pass what current_exception gave inside a
    // handler.
    try {
        std::rethrow_exception(error);
    } catch (const KeychainException& keychainError) {
        return keychainError.Kind();
    } catch (...) {
        return std::nullopt;
    }
}

bool IsUnavailable(const std::exception_ptr& error) {
    // A failure that is no keychain failure gives nullopt, which equals no kind, so the answer is
    // false.
    return KindOf(error) == KeychainErrorKind::Unavailable;
}

bool IsTransient(const std::exception_ptr& error) {
    return KindOf(error) == KeychainErrorKind::Transient;
}

bool HasText(const std::optional<std::string>& value) {
    return value && !value->empty();
}

constexpr std::string_view kKeychainUnavailable =
    "The keychain is unavailable for {Key}; tokens are kept in memory for this run";

}  // namespace

DesktopTokenStorage::DesktopTokenStorage(
    std::shared_ptr<Shared::Services::IKeychain> keychain,
    std::shared_ptr<Linux::PreferencesFile> preferences,
    std::shared_ptr<Runtime::ILogger<DesktopTokenStorage>> logger)
    : keychain_(std::move(keychain)),
      preferences_(std::move(preferences)),
      logger_(std::move(logger)) {
    // Older versions kept the fallback for good; each run now tries the keychain again.
    if (preferences_->Get(FallbackSwitchKey)) preferences_->Remove(FallbackSwitchKey);
}

Runtime::Task<std::optional<std::string>> DesktopTokenStorage::GetAccessTokenAsync() {
    return ReadLockedAsync(AccessTokenKey);
}

Runtime::Task<std::optional<std::string>> DesktopTokenStorage::GetRefreshTokenAsync() {
    return ReadLockedAsync(RefreshTokenKey);
}

Runtime::Task<std::optional<std::string>> DesktopTokenStorage::GetUserIdAsync() {
    return ReadLockedAsync(UserIdKey);
}

// The key is taken by value because the coroutine may still be waiting for the lock after the
// caller's argument is gone.
Runtime::Task<std::optional<std::string>> DesktopTokenStorage::ReadLockedAsync(std::string key) {
    co_await lock_.WaitAsync();
    // Made only after the wait has succeeded, so that it gives back a lock that was really taken,
    // on a return as well as on an exception.
    Runtime::SemaphoreRelease release(lock_);
    co_return co_await GetSecureValueAsync(std::move(key));
}

Runtime::Task<> DesktopTokenStorage::StoreTokensAsync(
    Shared::Models::Auth::LoginResponse response) {
    co_await lock_.WaitAsync();
    Runtime::SemaphoreRelease release(lock_);
    // An empty value leaves the stored one as it is (a refresh answer may carry no new
    // refresh token).
    if (!response.AccessToken.empty())
        co_await SetSecureValueAsync(AccessTokenKey, response.AccessToken);
    if (!response.RefreshToken.empty())
        co_await SetSecureValueAsync(RefreshTokenKey, response.RefreshToken);
    if (!response.UserId.empty()) co_await SetSecureValueAsync(UserIdKey, response.UserId);
}

Runtime::Task<> DesktopTokenStorage::UpdateAccessTokenAsync(std::string accessToken) {
    // The lock is taken even for an empty token, which then changes nothing.
    co_await lock_.WaitAsync();
    Runtime::SemaphoreRelease release(lock_);
    if (!accessToken.empty()) co_await SetSecureValueAsync(AccessTokenKey, std::move(accessToken));
}

Runtime::Task<> DesktopTokenStorage::ClearTokensAsync() {
    co_await lock_.WaitAsync();
    Runtime::SemaphoreRelease release(lock_);
    co_await RemoveWithRetryAsync(AccessTokenKey);
    co_await RemoveWithRetryAsync(RefreshTokenKey);
    co_await RemoveWithRetryAsync(UserIdKey);
}

// Looks in the keychain first and in the plain preferences entry only when the keychain has no
// text for the key. Finding such an entry switches the whole store to memory, so later reads of
// the other keys skip the keychain too.
Runtime::Task<std::optional<std::string>> DesktopTokenStorage::GetSecureValueAsync(
    std::string key) {
    if (fallback_) co_return ReadFallback(key);
    std::exception_ptr failure;
    try {
        auto value = co_await keychain_->GetAsync(key);
        if (HasText(value)) co_return value;
        if (!LegacyEntry(key)) co_return value;
        Warn(nullptr, "A plain entry was found for {Key}; tokens are kept in memory only", key);
        EnterFallbackMode();
        co_return ReadFallback(key);
    } catch (...) {
        // Kept for after the handler, since the decision below is shared by whatever was thrown in
        // the block above.
        failure = std::current_exception();
    }
    if (!IsUnavailable(failure)) std::rethrow_exception(failure);
    Warn(failure, kKeychainUnavailable, key);
    EnterFallbackMode();
    co_return ReadFallback(key);
}

// The value is passed to the keychain as a named variable and not moved, because the same value
// must still be there for the fallback if that write fails.
Runtime::Task<> DesktopTokenStorage::SetSecureValueAsync(std::string key, std::string value) {
    if (fallback_) {
        WriteFallback(key, std::move(value));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await keychain_->SetAsync(key, value);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!IsUnavailable(failure)) std::rethrow_exception(failure);
    Warn(failure, kKeychainUnavailable, key);
    EnterFallbackMode();
    WriteFallback(key, std::move(value));
}

// Tries up to RemoveAttempts times, but repeats only transient failures. With three attempts the
// waits are 100 ms and 200 ms; a third transient failure is rethrown. An unavailable keychain is
// not retried and switches to the fallback at once.
Runtime::Task<> DesktopTokenStorage::RemoveWithRetryAsync(std::string key) {
    if (fallback_) {
        RemoveFallback(key);
        co_return;
    }
    for (int attempt = 0; attempt < RemoveAttempts; ++attempt) {
        std::exception_ptr failure;
        try {
            co_await keychain_->RemoveAsync(key);
            co_return;
        } catch (...) {
            // The failure is carried out of the handler because C++ does not allow co_await inside
            // one, and the retry has to wait.
            failure = std::current_exception();
        }
        if (attempt < RemoveAttempts - 1 && IsTransient(failure)) {
            Warn(failure, "Removing {Key} from the keychain failed (attempt {Attempt} of {Max})",
                 key, attempt + 1, RemoveAttempts);
            co_await Runtime::Delay(std::chrono::milliseconds(100 * (attempt + 1)));
            continue;
        }
        if (!IsUnavailable(failure)) std::rethrow_exception(failure);
        Warn(failure, "The keychain is unavailable for removing {Key}", key);
        EnterFallbackMode();
        RemoveFallback(key);
        co_return;
    }
}

// A value in the map wins over a plain preferences entry, which is consulted only when the map has
// none.
std::optional<std::string> DesktopTokenStorage::ReadFallback(const std::string& key) {
    if (auto found = sessionValues_.find(key); found != sessionValues_.end()) return found->second;
    auto legacy = LegacyEntry(key);
    if (!legacy) return std::nullopt;
    // The plain entry moves into memory: it is not left in the clear any longer.
    sessionValues_[key] = *legacy;
    preferences_->Remove(key);
    return legacy;
}

void DesktopTokenStorage::WriteFallback(const std::string& key, std::string value) {
    sessionValues_[key] = std::move(value);
    // Drops a plain entry under the same key, so an outdated token cannot turn up once the map is
    // gone.
    preferences_->Remove(key);
    if (!toldKeptInMemory_) {
        // Set before raising, so the event is not raised a second time. The store's lock is still
        // held while the handlers are being called.
        toldKeptInMemory_ = true;
        sessionKeptInMemory_.Raise();
    }
}

// Both places are cleared; with the preferences entry left behind, the next ReadFallback would
// bring the removed value back.
void DesktopTokenStorage::RemoveFallback(const std::string& key) {
    sessionValues_.erase(key);
    preferences_->Remove(key);
}

std::optional<std::string> DesktopTokenStorage::LegacyEntry(const std::string& key) {
    auto legacy = preferences_->Get(key);
    // An empty entry counts as none, so it does not trigger the switch to the fallback.
    if (!HasText(legacy)) return std::nullopt;
    return legacy;
}

// Nothing sets the flag back, so the switch lasts as long as this object.
void DesktopTokenStorage::EnterFallbackMode() {
    fallback_ = true;
}

}  // namespace Velmora::Host::Services
