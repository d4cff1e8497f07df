#pragma once

#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/migrations/ContextMigration.h"

namespace Velmora::ServerModel::Migrations {

// The baseline: records a database that already holds the identity store's nine
// tables. Up and Down change nothing; the target model is the schema the chain
// starts from.
class InitialSchema final : public ContextMigration<Identity::ApplicationDbContext> {
public:
    InitialSchema() = default;

    std::string_view Id() const override;

protected:
    void Up(MigrationBuilder& builder) const override;
    void Down(MigrationBuilder& builder) const override;
    void BuildTargetModel(Modeling::ModelBuilder& builder) const override;
};

}  // namespace Velmora::ServerModel::Migrations
