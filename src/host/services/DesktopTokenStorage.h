#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/linux/PreferencesFile.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/tasks/Event.h"
#include "shared/services/IKeychain.h"
#include "shared/services/ITokenStorage.h"

namespace Velmora::Host::Services {

// The session's access token, refresh token and user id in the user's keychain.
//
// When the keychain turns out to be unavailable (no session bus, no Secret Service, a locked
// keyring or a dismissed unlock), the store moves into a fallback mode for the rest of the run:
// it keeps the tokens in memory only, so the member signs in again after a restart, and the next
// start tries the keychain again. The first session kept in memory raises SessionKeptInMemory,
// once per run, so the member can be told why. Nothing is ever written in the clear. The switch
// an older version persisted (FallbackSwitchKey) is removed at start and otherwise ignored.
// A plain entry an older version left in the preferences under a token's key (a legacy entry) is
// moved into memory when read and deleted from the preferences at once.
//
// One instance serves the process (registered as a singleton); it runs its public operations one
// at a time under its own asynchronous lock, each from its first step to its last, keychain waits
// and retry delays included.
class DesktopTokenStorage final : public Shared::Services::ITokenStorage {
public:
    // Literals of the store, written once here.
    static constexpr const char* AccessTokenKey = "access_token";
    static constexpr const char* RefreshTokenKey = "refresh_token";
    static constexpr const char* UserIdKey = "user_id";
    static constexpr const char* FallbackSwitchKey = "token_store_fallback";
    static constexpr const char* FallbackOn = "on";
    static constexpr int RemoveAttempts = 3;

    // `logger` may be null (nothing is logged then).
    DesktopTokenStorage(std::shared_ptr<Shared::Services::IKeychain> keychain,
                        std::shared_ptr<Linux::PreferencesFile> preferences,
                        std::shared_ptr<Runtime::ILogger<DesktopTokenStorage>> logger);

    Runtime::Task<std::optional<std::string>> GetAccessTokenAsync() override;
    Runtime::Task<std::optional<std::string>> GetRefreshTokenAsync() override;
    Runtime::Task<std::optional<std::string>> GetUserIdAsync() override;
    Runtime::Task<> StoreTokensAsync(Shared::Models::Auth::LoginResponse response) override;
    Runtime::Task<> UpdateAccessTokenAsync(std::string accessToken) override;
    Runtime::Task<> ClearTokensAsync() override;

    bool IsInFallbackMode() const { return fallback_; }
    // Raised once per run, when the first token is kept in memory instead of the keychain.
    Runtime::Event<>& SessionKeptInMemory() { return sessionKeptInMemory_; }

private:
    Runtime::Task<std::optional<std::string>> ReadLockedAsync(std::string key);
    Runtime::Task<std::optional<std::string>> GetSecureValueAsync(std::string key);
    Runtime::Task<> SetSecureValueAsync(std::string key, std::string value);
    Runtime::Task<> RemoveWithRetryAsync(std::string key);

    std::optional<std::string> ReadFallback(const std::string& key);
    void WriteFallback(const std::string& key, std::string value);
    void RemoveFallback(const std::string& key);
    std::optional<std::string> LegacyEntry(const std::string& key);
    void EnterFallbackMode();

    template <class... TArgs>
    void Warn(std::exception_ptr error, std::string_view messageTemplate, const TArgs&... args) {
        if (logger_) logger_->LogWarning(std::move(error), messageTemplate, args...);
    }

    std::shared_ptr<Shared::Services::IKeychain> keychain_;
    std::shared_ptr<Linux::PreferencesFile> preferences_;
    std::shared_ptr<Runtime::ILogger<DesktopTokenStorage>> logger_;
    Runtime::AsyncSemaphore lock_{1, 1};
    std::atomic<bool> fallback_{false};
    // The tokens of the fallback mode; never written anywhere.
    std::map<std::string, std::string> sessionValues_;
    Runtime::Event<> sessionKeptInMemory_;
    bool toldKeptInMemory_ = false;
};

}  // namespace Velmora::Host::Services
