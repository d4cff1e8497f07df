#pragma once

#include "server-model/migrations/IMigrationSqlGenerator.h"

namespace Velmora::ServerModel::Migrations {

// Migration statements in SQL Server's T-SQL: one batch per operation (a script
// joins them with GO). Written as text only; there is no SQL Server here to run
// them.
//
// - A row-version column is added without a default: SQL Server refuses one and
// gives every
//   existing row its row version itself.
// - SQL Server refuses to drop or alter a column that a default constraint is
// bound to, so every
//   drop and every alteration first looks the column's default up in the
//   catalogue and drops it through dynamic SQL that quotes the looked-up name
//   with QUOTENAME.
// - An alteration to a required column with a default first gives that default
// to every row
//   that holds null, then changes the column, then binds the new default.
// Computed columns (in an alteration), column comments and changes of the
// row-version flag are refused with MigrationError.
class SqlServerMigrationSqlGenerator final : public IMigrationSqlGenerator {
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

    // The commands as one script, each batch followed by a GO line.
    static std::string JoinBatches(const std::vector<std::string>& commands);
};

}  // namespace Velmora::ServerModel::Migrations
