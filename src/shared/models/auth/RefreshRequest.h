#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "shared/models/auth/DeviceDetail.h"

namespace Velmora::Shared::Models::Auth {

// Body of the access-token refresh.
struct RefreshRequest {
    std::string RefreshToken;
    std::string UserId;
    std::string AppType;
    std::optional<Models::Auth::DeviceDetail> DeviceDetail;
    std::string DeviceId;  // not filled by the client; sent empty
};
BOOST_DESCRIBE_STRUCT(RefreshRequest, (), (RefreshToken, UserId, AppType, DeviceDetail, DeviceId))

}  // namespace Velmora::Shared::Models::Auth
