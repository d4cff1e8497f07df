#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Contest {

// Body of the contest entry.
struct ContestEnterRequest {
    std::optional<std::string> AppType;
};
BOOST_DESCRIBE_STRUCT(ContestEnterRequest, (), (AppType))

}  // namespace Velmora::Shared::Models::Contest
