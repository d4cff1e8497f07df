#pragma once

#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/migrations/ContextMigration.h"

namespace Velmora::ServerModel::Migrations {

// Adds the birth date again, as an optional date and time.
class AddedBirthdateField final : public ContextMigration<Identity::ApplicationDbContext> {
public:
    AddedBirthdateField() = default;

    std::string_view Id() const override;

protected:
    void Up(MigrationBuilder& builder) const override;
    void Down(MigrationBuilder& builder) const override;
    void BuildTargetModel(Modeling::ModelBuilder& builder) const override;
};

}  // namespace Velmora::ServerModel::Migrations
