#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;

// One interaction event that a client reported for a member. The message it concerns, if any, is
// named by its key value only.
struct EngagementEvent {
    std::int32_t EngagementEventId = 0;
    std::optional<std::string> AspNetUserId;
    std::optional<std::int32_t> MessageId;
    std::optional<std::string> EventType;
    std::optional<std::string> TargetKey;
    std::optional<std::string> PayloadJson;
    DateTime EventTime;
    Ref<Models::AspNetUser> AspNetUser;
};

BOOST_DESCRIBE_STRUCT(EngagementEvent, (),
                      (EngagementEventId, AspNetUserId, MessageId, EventType, TargetKey,
                       PayloadJson, EventTime, AspNetUser))

}  // namespace Velmora::ServerModel::Models
