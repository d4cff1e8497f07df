#pragma once

#include <string_view>

namespace Velmora::ServerModel::Modeling {
class ModelBuilder;
}

namespace Velmora::ServerModel::IdentityStore {

// The standard configuration of the account tables: the users table of the member type
// `userEntity` (already registered on the builder), roles, role claims, user claims, logins,
// user-role links and user tokens, with their table names, keys, indexes and relationships. Each
// account table references its member or role and is deleted with it. It is one configuration
// step, recorded on all seven entity types.
class IdentityStoreConfiguration {
public:
    static void Apply(Modeling::ModelBuilder& builder, std::string_view userEntity);
};

}  // namespace Velmora::ServerModel::IdentityStore
