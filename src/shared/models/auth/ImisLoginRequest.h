#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "shared/models/auth/DeviceDetail.h"

namespace Velmora::Shared::Models::Auth {

// Body of the sign-in with a refresh token of the member system.
struct ImisLoginRequest {
    std::string RefreshToken;
    std::string AppType;
    std::optional<Models::Auth::DeviceDetail> DeviceDetail;
    std::string DeviceIdentifier;  // not filled by the client; sent empty
};
BOOST_DESCRIBE_STRUCT(ImisLoginRequest, (), (RefreshToken, AppType, DeviceDetail, DeviceIdentifier))

}  // namespace Velmora::Shared::Models::Auth
