#pragma once

#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/migrations/ContextMigration.h"

namespace Velmora::ServerModel::Migrations {

// Adds the optional text column SupplementaryDetail to the users table.
class AddUserProfileFieldsV2 final : public ContextMigration<Identity::ApplicationDbContext> {
public:
    AddUserProfileFieldsV2() = default;

    std::string_view Id() const override;

protected:
    void Up(MigrationBuilder& builder) const override;
    void Down(MigrationBuilder& builder) const override;
    void BuildTargetModel(Modeling::ModelBuilder& builder) const override;
};

}  // namespace Velmora::ServerModel::Migrations
