#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Chat {

// Body of an answer transform.
struct TransformRequest {
    std::string Mode;  // the answer mode to transform into
};
BOOST_DESCRIBE_STRUCT(TransformRequest, (), (Mode))

}  // namespace Velmora::Shared::Models::Chat
