#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "shared/models/auth/DeviceDetail.h"

namespace Velmora::Shared::Models::Auth {

// Body of the password sign-in.
struct LoginRequest {
    std::string Username;
    std::string Password;
    std::string AppType;
    std::optional<Models::Auth::DeviceDetail> DeviceDetail;
    std::string DeviceIdentifier;  // not filled by the client; sent empty
};
BOOST_DESCRIBE_STRUCT(LoginRequest, (),
                      (Username, Password, AppType, DeviceDetail, DeviceIdentifier))

}  // namespace Velmora::Shared::Models::Auth
