/*
 * Records a deletion request as a row of its own; creating one changes nothing in AspNetUser by
 * itself.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;

// A member's request that the account be deleted.
struct AspNetUserDeletionRequest {
    std::int32_t AspNetUserDeletionRequestId = 0;
    // AspNetUser holds these requests in a collection, so the types allow several for one member.
    std::optional<std::string> AspNetUserId;
    DateTime DateCreated;
    Ref<Models::AspNetUser> AspNetUser;
};

BOOST_DESCRIBE_STRUCT(AspNetUserDeletionRequest, (),
                      (AspNetUserDeletionRequestId, AspNetUserId, DateCreated, AspNetUser))

}  // namespace Velmora::ServerModel::Models
