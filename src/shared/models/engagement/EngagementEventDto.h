#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

namespace Velmora::Shared::Models::Engagement {

// One usage event. PayloadJson is a JSON document carried as a string value.
struct EngagementEventDto {
    std::optional<int> MessageId;  // server id of the chat message the event concerns
    std::string EventType;
    std::optional<std::string> TargetKey;
    std::optional<std::string> PayloadJson;
};
BOOST_DESCRIBE_STRUCT(EngagementEventDto, (), (MessageId, EventType, TargetKey, PayloadJson))

}  // namespace Velmora::Shared::Models::Engagement
