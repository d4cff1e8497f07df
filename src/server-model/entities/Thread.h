/*
 * Groups messages under a member and carries an optional summary of them beside the title and
 * dates.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;
struct Message;

// One conversation of one member.
struct Thread {
    std::int32_t ThreadId = 0;
    std::optional<std::string> AspNetUserId;
    std::optional<std::string> Title;
    bool IsArchived = false;
    DateTime DateCreated;
    DateTime LastUpdated;
    std::optional<std::string> SummaryText;
    // A bare message key without a navigation; Messages is the only navigation to messages here.
    // It starts empty, as do the summary text and its time, and the struct does not keep the three
    // in step.
    std::optional<std::int32_t> SummaryThroughMessageId;
    std::optional<DateTime> SummaryGeneratedAt;
    Ref<Models::AspNetUser> AspNetUser;
    Collection<Models::Message> Messages;
};

BOOST_DESCRIBE_STRUCT(Thread, (),
                      (ThreadId, AspNetUserId, Title, IsArchived, DateCreated, LastUpdated,
                       SummaryText, SummaryThroughMessageId, SummaryGeneratedAt, AspNetUser,
                       Messages))

}  // namespace Velmora::ServerModel::Models
