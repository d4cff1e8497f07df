#pragma once

#include <optional>
#include <string>

#include "runtime/tasks/Task.h"
#include "shared/models/auth/LoginResponse.h"

namespace Velmora::Shared::Services {

// Secure storage of the signed-in user's tokens. One instance serves the whole process and
// serialises its own operations. A value that is not stored reads as nullopt or empty.
class ITokenStorage {
public:
    virtual ~ITokenStorage() = default;

    virtual Runtime::Task<std::optional<std::string>> GetAccessTokenAsync() = 0;
    virtual Runtime::Task<std::optional<std::string>> GetRefreshTokenAsync() = 0;
    virtual Runtime::Task<std::optional<std::string>> GetUserIdAsync() = 0;
    // Stores the access token, refresh token and user id of the response together.
    virtual Runtime::Task<> StoreTokensAsync(Models::Auth::LoginResponse response) = 0;
    // Replaces the access token only.
    virtual Runtime::Task<> UpdateAccessTokenAsync(std::string accessToken) = 0;
    virtual Runtime::Task<> ClearTokensAsync() = 0;
};

}  // namespace Velmora::Shared::Services
