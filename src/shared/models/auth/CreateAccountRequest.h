/*
 * Holds the fields of an account creation request and registers them with Boost.Describe for
 * generic access by name.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/models/auth/DeviceDetail.h"

namespace Velmora::Shared::Models::Auth {

// Body of account creation; the caller fills it and the session client sets AppType and
// DeviceDetail.
struct CreateAccountRequest {
    static constexpr std::string_view DefaultCountry = "United States";

    std::string FirstName;
    std::string LastName;
    std::optional<std::string> Credentials;
    // The explicit conversion is required, as a string_view does not turn into a string
    // implicitly.
    std::string Country = std::string(DefaultCountry);
    std::string Email;
    std::string Password;
    std::string ConfirmPassword;
    std::vector<std::string> ProfessionalCategoryCodes;
    std::optional<std::string> AppType;
    // The type is qualified because the member takes the same name.
    std::optional<Models::Auth::DeviceDetail> DeviceDetail;
};
// A new field must be added here too, or code walking the description will not see it.
BOOST_DESCRIBE_STRUCT(CreateAccountRequest, (),
                      (FirstName, LastName, Credentials, Country, Email, Password, ConfirmPassword,
                       ProfessionalCategoryCodes, AppType, DeviceDetail))

}  // namespace Velmora::Shared::Models::Auth
