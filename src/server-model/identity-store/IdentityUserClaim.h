/*
 * Holds one claim row of an account and lists its members for Boost.Describe, so a new field must
 * also enter that list.
 */
#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::IdentityStore {

// A claim held by one account.
struct IdentityUserClaim {
    std::int32_t Id = 0;
    std::optional<std::string> UserId;
    std::optional<std::string> ClaimType;
    std::optional<std::string> ClaimValue;
};

BOOST_DESCRIBE_STRUCT(IdentityUserClaim, (), (Id, UserId, ClaimType, ClaimValue))

}  // namespace Velmora::ServerModel::IdentityStore
