#pragma once

#include "server-model/migrations/IMigrationSqlGenerator.h"

namespace Velmora::ServerModel::Migrations {

// Migration statements for PostgreSQL, where the tests run the chain for real.
// SQL Server types are mapped through the model layer's closed type table and
// default SQL through its fragment translator. SQL Server's row version is
// emulated as the schema generator does it: a bytea column that a trigger
// renews on every insert and update. Adding one creates the trigger and gives
// every existing row a version before the column becomes required; dropping one
// drops the trigger with it; renaming one re-creates the trigger for the new
// name.
//
// An alteration drops the column's default, fills nulls when the column becomes
// required with a default, changes the type only when it differs, sets the
// nullability and binds the new default. Computed columns, column comments, row
// versions outside the default schema and changes of the row-version flag or of
// the 0..255 byte check are refused with MigrationError.
class PostgresMigrationSqlGenerator final : public IMigrationSqlGenerator {
public:
    std::vector<std::string> Generate(const std::vector<MigrationOperation>& operations,
                                      const Modeling::Model& model) const override;

    std::string AcquireLock() const override;
    std::string ReleaseLock() const override;
    std::string CreateHistoryTableIfMissing() const override;
    std::string SelectAppliedMigrations() const override;
    std::string InsertHistoryRow(std::string_view migrationId,
                                 std::string_view productVersion) const override;
    std::string DeleteHistoryRow(std::string_view migrationId) const override;
    std::string BeginTransaction() const override;
    std::string CommitTransaction() const override;
    std::string RollbackTransaction() const override;
};

}  // namespace Velmora::ServerModel::Migrations
