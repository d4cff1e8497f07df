/*
 * Declares one step of the ApplicationDbContext chain, run straight after DateCreateField; its
 * target model must describe the schema that Up leaves behind, and Down must lead back to the
 * schema before it.
 */
#pragma once

#include "server-model/contexts/ApplicationDbContext.h"
#include "server-model/migrations/ContextMigration.h"

namespace Velmora::ServerModel::Migrations {

// Makes DateCreated required again, as DateCreatedRequiredField did.
class DateCreatedRequiredForRealField final
    : public ContextMigration<Identity::ApplicationDbContext> {
public:
    DateCreatedRequiredForRealField() = default;

    std::string_view Id() const override;

protected:
    void Up(MigrationBuilder& builder) const override;
    void Down(MigrationBuilder& builder) const override;
    void BuildTargetModel(Modeling::ModelBuilder& builder) const override;
};

}  // namespace Velmora::ServerModel::Migrations
