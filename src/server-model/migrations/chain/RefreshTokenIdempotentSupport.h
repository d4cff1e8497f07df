#pragma once

#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/migrations/ContextMigration.h"

namespace Velmora::ServerModel::Migrations {

// Lets a refresh token record the token that replaced it and when it was
// revoked.
class RefreshTokenIdempotentSupport final
    : public ContextMigration<Identity::ApplicationDbContext> {
public:
    RefreshTokenIdempotentSupport() = default;

    std::string_view Id() const override;

protected:
    void Up(MigrationBuilder& builder) const override;
    void Down(MigrationBuilder& builder) const override;
    void BuildTargetModel(Modeling::ModelBuilder& builder) const override;
};

}  // namespace Velmora::ServerModel::Migrations
