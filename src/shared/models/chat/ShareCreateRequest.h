#pragma once

#include <boost/describe/class.hpp>

#include <optional>

namespace Velmora::Shared::Models::Chat {

// A share-link request for an answer.
struct ShareCreateRequest {
    std::optional<int> MessageId;
};
BOOST_DESCRIBE_STRUCT(ShareCreateRequest, (), (MessageId))

}  // namespace Velmora::Shared::Models::Chat
