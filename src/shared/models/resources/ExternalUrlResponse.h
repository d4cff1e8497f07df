#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Resources {

// Answer of the external-address endpoint of a resource.
struct ExternalUrlResponse {
    std::optional<std::string> ExternalUrl;
};
BOOST_DESCRIBE_STRUCT(ExternalUrlResponse, (), (ExternalUrl))

}  // namespace Velmora::Shared::Models::Resources
