#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Auth {

// Body of the sign-out: the refresh token to revoke.
struct RevokeRequest {
    std::string RefreshToken;
};
BOOST_DESCRIBE_STRUCT(RevokeRequest, (), (RefreshToken))

}  // namespace Velmora::Shared::Models::Auth
