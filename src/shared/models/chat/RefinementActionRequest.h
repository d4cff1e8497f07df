#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Chat {

// Body of an answer refinement.
struct RefinementActionRequest {
    int MessageId = 0;
    std::string ActionType;
};
BOOST_DESCRIBE_STRUCT(RefinementActionRequest, (), (MessageId, ActionType))

}  // namespace Velmora::Shared::Models::Chat
