#pragma once

#include <boost/describe/class.hpp>

#include "server-model/identity-store/IdentityRole.h"
#include "server-model/identity-store/IdentityRoleClaim.h"
#include "server-model/identity-store/IdentityStoreConfiguration.h"
#include "server-model/identity-store/IdentityUser.h"
#include "server-model/identity-store/IdentityUserClaim.h"
#include "server-model/identity-store/IdentityUserLogin.h"
#include "server-model/identity-store/IdentityUserRole.h"
#include "server-model/identity-store/IdentityUserToken.h"
#include "server-model/modeling/DbContext.h"
#include "server-model/modeling/DbSet.h"
#include "server-model/modeling/EntityTypeName.h"

namespace Velmora::ServerModel::IdentityStore {

// The base of an identity store context over the member type TUser (derived from IdentityUser):
// it contributes the entity sets of the account tables, ahead of the derived context's own sets,
// and their standard configuration, which the derived context's OnModelCreating runs first.
template <class TUser>
class IdentityDbContext : public Modeling::DbContext {
public:
    Modeling::DbSet<TUser> Users;
    Modeling::DbSet<IdentityRole> Roles;
    Modeling::DbSet<IdentityRoleClaim> RoleClaims;
    Modeling::DbSet<IdentityUserClaim> UserClaims;
    Modeling::DbSet<IdentityUserLogin> UserLogins;
    Modeling::DbSet<IdentityUserRole> UserRoles;
    Modeling::DbSet<IdentityUserToken> UserTokens;

    static void OnModelCreating(Modeling::ModelBuilder& builder) {
        IdentityStoreConfiguration::Apply(builder, Modeling::EntityTypeName<TUser>());
    }

    BOOST_DESCRIBE_CLASS(IdentityDbContext, (Modeling::DbContext),
                         (Users, Roles, RoleClaims, UserClaims, UserLogins, UserRoles, UserTokens),
                         (), ())

protected:
    using DbContext::DbContext;
};

}  // namespace Velmora::ServerModel::IdentityStore
