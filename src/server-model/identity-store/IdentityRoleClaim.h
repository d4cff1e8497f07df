#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::IdentityStore {

// A claim that every holder of a role receives.
struct IdentityRoleClaim {
    std::int32_t Id = 0;
    std::optional<std::string> RoleId;
    std::optional<std::string> ClaimType;
    std::optional<std::string> ClaimValue;
};

BOOST_DESCRIBE_STRUCT(IdentityRoleClaim, (), (Id, RoleId, ClaimType, ClaimValue))

}  // namespace Velmora::ServerModel::IdentityStore
