#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::IdentityStore {

// A named token that a sign-in provider keeps for one account.
struct IdentityUserToken {
    std::optional<std::string> UserId;
    std::optional<std::string> LoginProvider;
    std::optional<std::string> Name;
    std::optional<std::string> Value;
};

BOOST_DESCRIBE_STRUCT(IdentityUserToken, (), (UserId, LoginProvider, Name, Value))

}  // namespace Velmora::ServerModel::IdentityStore
