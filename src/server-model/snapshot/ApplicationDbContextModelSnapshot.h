#pragma once

#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/migrations/ContextModelSnapshot.h"

namespace Velmora::ServerModel::Migrations {

// The current model of the identity store (ApplicationDbContext): the identity
// platform's user, role, claim, login, user-role and token tables, the users
// table with every profile and preference column, and the refresh-token,
// revoked-token, download-click, device-token, event-content and contest-entry
// tables. It goes beyond the last migration's target model: the users columns
// GamificationEnabled and PersonaPromptingEnabled and the four tables
// DownloadClickEvents, UserDeviceTokens, InAppEventContents and
// Zentra2026ContestEntries stand here only, and no migration of the chain
// creates them.
class ApplicationDbContextModelSnapshot final
    : public ContextModelSnapshot<Identity::ApplicationDbContext> {
public:
    ApplicationDbContextModelSnapshot() = default;

protected:
    void BuildModel(Modeling::ModelBuilder& modelBuilder) const override;
};

}  // namespace Velmora::ServerModel::Migrations
