/*
 * Declares the step between RenamedMemberTypeField and AddedBirthdateField; once it has run, the
 * users table has no birth date until the next step adds one with a different type.
 */
#pragma once

#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/migrations/ContextMigration.h"

namespace Velmora::ServerModel::Migrations {

// Drops the integer birth date.
class RemovedBirthdateFieldType final : public ContextMigration<Identity::ApplicationDbContext> {
public:
    RemovedBirthdateFieldType() = default;

    std::string_view Id() const override;

protected:
    void Up(MigrationBuilder& builder) const override;
    void Down(MigrationBuilder& builder) const override;
    void BuildTargetModel(Modeling::ModelBuilder& builder) const override;
};

}  // namespace Velmora::ServerModel::Migrations
