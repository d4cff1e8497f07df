#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "shared/services/ITokenStorage.h"

namespace Velmora::Shared::Testing {

// Keeps the three values in memory. Counts the writes, and fails every operation with Failure
// while it is set. Safe to call from several threads.
class FakeTokenStorage : public Services::ITokenStorage {
public:
    struct Contents {
        std::optional<std::string> AccessToken;
        std::optional<std::string> RefreshToken;
        std::optional<std::string> UserId;
        int StoreCount = 0;
        int UpdateCount = 0;
        int ClearCount = 0;
    };

    FakeTokenStorage() = default;
    FakeTokenStorage(std::string accessToken, std::string refreshToken, std::string userId);

    Runtime::Task<std::optional<std::string>> GetAccessTokenAsync() override;
    Runtime::Task<std::optional<std::string>> GetRefreshTokenAsync() override;
    Runtime::Task<std::optional<std::string>> GetUserIdAsync() override;
    Runtime::Task<> StoreTokensAsync(Models::Auth::LoginResponse response) override;
    Runtime::Task<> UpdateAccessTokenAsync(std::string accessToken) override;
    Runtime::Task<> ClearTokensAsync() override;

    Contents Snapshot() const;
    void SetFailure(std::exception_ptr failure);

private:
    Runtime::Task<std::optional<std::string>> Read(std::optional<std::string> Contents::*field);

    mutable std::mutex mutex_;
    Contents contents_;
    std::exception_ptr failure_;
};

}  // namespace Velmora::Shared::Testing
