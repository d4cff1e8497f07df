#pragma once

#include <boost/describe/class.hpp>

#include <optional>

namespace Velmora::Shared::Models::Chat {

// Body of answer feedback.
struct FeedbackRequest {
    std::optional<int> MessageId;
    std::optional<int> Feedback;  // the FeedbackType value; none withdraws the rating
};
BOOST_DESCRIBE_STRUCT(FeedbackRequest, (), (MessageId, Feedback))

}  // namespace Velmora::Shared::Models::Chat
