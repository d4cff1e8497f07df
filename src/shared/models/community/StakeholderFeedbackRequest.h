/*
 * Holds feedback text under a topic, optionally tied to a message id.
 */
#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Shared::Models::Community {

// Body of stakeholder feedback.
struct StakeholderFeedbackRequest {
    static constexpr std::string_view DefaultTopic = "General";

    // Starts as "General"; the explicit conversion is required because std::string does not
    // convert implicitly from string_view.
    std::string Topic = std::string(DefaultTopic);
    std::string Body;
    std::optional<int> MessageId;
};
BOOST_DESCRIBE_STRUCT(StakeholderFeedbackRequest, (), (Topic, Body, MessageId))

}  // namespace Velmora::Shared::Models::Community
