#pragma once

#include <boost/describe/class.hpp>

#include "server-model/entities/identity/ApplicationUser.h"
#include "server-model/entities/identity/DownloadClickEvent.h"
#include "server-model/entities/identity/InAppEventContent.h"
#include "server-model/entities/identity/RefreshToken.h"
#include "server-model/entities/identity/RevokedToken.h"
#include "server-model/entities/identity/UserDeviceToken.h"
#include "server-model/entities/identity/Zentra2026ContestEntry.h"
#include "server-model/identity-store/IdentityDbContext.h"
#include "server-model/modeling/DbContextOptions.h"
#include "server-model/modeling/ModelBuilder.h"

namespace Velmora::ServerModel::Identity {

// The data context of the identity store: the account tables of the identity store base over the
// member type ApplicationUser, and six tables of the service's own that belong with the accounts.
// None of the six has a relationship: members are named by the text of their Id. It maps the same
// database as the main context.
class ApplicationDbContext : public IdentityStore::IdentityDbContext<ApplicationUser> {
public:
    explicit ApplicationDbContext(Modeling::DbContextOptions<ApplicationDbContext> options);

    Modeling::DbSet<RefreshToken> RefreshTokens;
    Modeling::DbSet<RevokedToken> RevokedTokens;
    Modeling::DbSet<DownloadClickEvent> DownloadClickEvents;
    Modeling::DbSet<UserDeviceToken> UserDeviceTokens;
    Modeling::DbSet<InAppEventContent> InAppEventContents;
    Modeling::DbSet<Zentra2026ContestEntry> Zentra2026ContestEntries;

    // The model of this context type, built on first use.
    static const Modeling::Model& BuiltModel();

    // The account tables' standard configuration first (step 1), then the column settings that
    // stand with each of the six entity types, then steps 2 to 5.
    static void OnModelCreating(Modeling::ModelBuilder& builder);

    BOOST_DESCRIBE_CLASS(ApplicationDbContext, (IdentityStore::IdentityDbContext<ApplicationUser>),
                         (RefreshTokens, RevokedTokens, DownloadClickEvents, UserDeviceTokens,
                          InAppEventContents, Zentra2026ContestEntries),
                         (), ())
};

}  // namespace Velmora::ServerModel::Identity
