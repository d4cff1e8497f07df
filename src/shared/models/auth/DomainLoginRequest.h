/*
 * Holds the fields of a domain sign-in and registers them with Boost.Describe for generic access
 * by name.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "shared/models/auth/DeviceDetail.h"

namespace Velmora::Shared::Models::Auth {

// Body of the organisation-domain sign-in.
struct DomainLoginRequest {
    std::string Email;
    std::string DomainKey;
    std::string AppType;
    std::optional<Models::Auth::DeviceDetail> DeviceDetail;
    // The name parts are optional, so an absent name stays distinct from an empty one.
    std::optional<std::string> FirstName;
    std::optional<std::string> LastName;
    std::optional<std::string> FullName;
};
BOOST_DESCRIBE_STRUCT(DomainLoginRequest, (),
                      (Email, DomainKey, AppType, DeviceDetail, FirstName, LastName, FullName))

}  // namespace Velmora::Shared::Models::Auth
