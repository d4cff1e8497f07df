#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <vector>

#include "shared/models/gamification/BadgeEarnedResult.h"

namespace Velmora::Shared::Models::Auth {

// Answer of every successful sign-in, account creation and token refresh; stored whole by
// ITokenStorage.
struct LoginResponse {
    std::string UserId;
    std::string AccessToken;
    std::string RefreshToken;
    std::optional<std::vector<Gamification::BadgeEarnedResult>>
        NewBadges;  // absent or empty when none was earned
};
BOOST_DESCRIBE_STRUCT(LoginResponse, (), (UserId, AccessToken, RefreshToken, NewBadges))

}  // namespace Velmora::Shared::Models::Auth
