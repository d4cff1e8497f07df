#pragma once

#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/migrations/ContextMigration.h"

namespace Velmora::ServerModel::Migrations {

// Adds the optional demographic columns, among them a birth date held as an
// integer and the member type under its first name.
class AddedNewDemographicAndMembershipFields final
    : public ContextMigration<Identity::ApplicationDbContext> {
public:
    AddedNewDemographicAndMembershipFields() = default;

    std::string_view Id() const override;

protected:
    void Up(MigrationBuilder& builder) const override;
    void Down(MigrationBuilder& builder) const override;
    void BuildTargetModel(Modeling::ModelBuilder& builder) const override;
};

}  // namespace Velmora::ServerModel::Migrations
