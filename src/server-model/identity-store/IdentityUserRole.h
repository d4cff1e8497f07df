#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::IdentityStore {

// One account's membership in one role.
struct IdentityUserRole {
    std::optional<std::string> UserId;
    std::optional<std::string> RoleId;
};

BOOST_DESCRIBE_STRUCT(IdentityUserRole, (), (UserId, RoleId))

}  // namespace Velmora::ServerModel::IdentityStore
