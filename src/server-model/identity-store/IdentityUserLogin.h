#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::IdentityStore {

// An external sign-in of one account: the provider and the account's key at that provider.
struct IdentityUserLogin {
    std::optional<std::string> LoginProvider;
    std::optional<std::string> ProviderKey;
    std::optional<std::string> ProviderDisplayName;
    std::optional<std::string> UserId;
};

BOOST_DESCRIBE_STRUCT(IdentityUserLogin, (),
                      (LoginProvider, ProviderKey, ProviderDisplayName, UserId))

}  // namespace Velmora::ServerModel::IdentityStore
