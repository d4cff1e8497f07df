/*
 * Summarises a stretch of activity by its bounds and counts, with the messages themselves reached
 * through UserSessionMessage rows.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct UserSessionMessage;

// A computed period of a member's activity.
struct UserSession {
    std::int64_t UserSessionId = 0;
    // A key value only; no navigation leads to the member.
    std::optional<std::string> AspNetUserId;
    DateTime StartedAt;
    DateTime EndedAt;
    // Stored, not taken from the size of UserSessionMessages, so recompute it when those rows
    // change.
    std::int32_t MessageCount = 0;
    std::int32_t ThreadCount = 0;
    std::optional<std::string> SessionVersion;
    DateTime DateComputed;
    Collection<Models::UserSessionMessage> UserSessionMessages;
};

BOOST_DESCRIBE_STRUCT(UserSession, (),
                      (UserSessionId, AspNetUserId, StartedAt, EndedAt, MessageCount, ThreadCount,
                       SessionVersion, DateComputed, UserSessionMessages))

}  // namespace Velmora::ServerModel::Models
