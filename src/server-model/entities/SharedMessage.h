/*
 * Lets a message be reached through a token that is separate from the row's numeric key, and
 * records who shared it.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;
struct Message;

// A share link that a member made for one message.
struct SharedMessage {
    std::int32_t SharedMessageId = 0;
    Guid ShareToken;
    std::int32_t MessageId = 0;
    std::optional<std::string> AspNetUserId;
    DateTime DateCreated;
    // Independent of IsActive: the struct does not clear the flag when this date passes, so a
    // reader has to check both.
    std::optional<DateTime> ExpirationDate;
    bool IsActive = false;
    Ref<Models::Message> Message;
    Ref<Models::AspNetUser> AspNetUser;
};

BOOST_DESCRIBE_STRUCT(SharedMessage, (),
                      (SharedMessageId, ShareToken, MessageId, AspNetUserId, DateCreated,
                       ExpirationDate, IsActive, Message, AspNetUser))

}  // namespace Velmora::ServerModel::Models
