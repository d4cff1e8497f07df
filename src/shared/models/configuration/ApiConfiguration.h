#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "shared/services/ApiRoutes.h"

namespace Velmora::Shared::Models::Configuration {

// Options bound from the configuration section named SectionName. A Version of null stands for
// the built-in default; an empty Version is kept as it is.
struct ApiConfiguration {
    static constexpr std::string_view SectionName = "ApiConfiguration";

    std::optional<std::string> Version = std::string(Services::ApiRoutes::DefaultVersion);
    // The server base address; the path table does not read it.
    std::optional<std::string> BaseAddress;
};
BOOST_DESCRIBE_STRUCT(ApiConfiguration, (), (Version, BaseAddress))

}  // namespace Velmora::Shared::Models::Configuration
