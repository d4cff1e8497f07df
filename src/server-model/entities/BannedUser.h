/*
 * Stores a ban as a row with an end time; a member can have several, since AspNetUser keeps a
 * collection of them.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

struct AspNetUser;

// A ban of a member until a given time.
struct BannedUser {
    std::int32_t BannedUserId = 0;
    std::optional<std::string> AspNetUserId;
    DateTime BannedThrough;
    std::optional<std::string> Reason;
    // Plain text without a navigation, so the type does not tie it to a member row.
    std::optional<std::string> BannedBy;
    DateTime DateCreated;
    Ref<Models::AspNetUser> AspNetUser;
};

BOOST_DESCRIBE_STRUCT(BannedUser, (),
                      (BannedUserId, AspNetUserId, BannedThrough, Reason, BannedBy, DateCreated,
                       AspNetUser))

}  // namespace Velmora::ServerModel::Models
