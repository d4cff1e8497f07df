#pragma once

#include "server-model/migrations/MigrationChain.h"

namespace Velmora::ServerModel::Migrations {

// The migrations of the identity store (ApplicationDbContext), from the
// baseline InitialSchema to AddedPreferredLanguageColumn. The chain starts from
// a database that already holds the baseline tables and ends short of the
// current model, which also holds two users columns and four tables that no
// migration adds.
class IdentityStoreChain {
public:
    static const MigrationChain& Migrations();
};

}  // namespace Velmora::ServerModel::Migrations
