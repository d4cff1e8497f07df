#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server-model/migrations/MigrationOperation.h"
#include "server-model/modeling/Model.h"

namespace Velmora::ServerModel::Migrations {

// Turns migration operations, and the migration engine's own bookkeeping, into
// the statements of one SQL dialect. Every command is one unit the connection
// executes (one T-SQL batch, one PostgreSQL statement). Identifiers are always
// quoted and values always written as escaped literals; SQL text comes only
// from the operations' compile-time fragments.
class IMigrationSqlGenerator {
public:
    virtual ~IMigrationSqlGenerator() = default;

    // The commands of `operations`, in order. `model` is the model the database
    // has before the first of them (a generator may need to know, say, which
    // columns are row versions).
    virtual std::vector<std::string> Generate(const std::vector<MigrationOperation>& operations,
                                              const Modeling::Model& model) const = 0;

    // Taken for the whole run, released at its end: one engine at a time per
    // database.
    virtual std::string AcquireLock() const = 0;
    virtual std::string ReleaseLock() const = 0;

    virtual std::string CreateHistoryTableIfMissing() const = 0;
    // One row per applied migration; the first column is its identifier.
    virtual std::string SelectAppliedMigrations() const = 0;
    virtual std::string InsertHistoryRow(std::string_view migrationId,
                                         std::string_view productVersion) const = 0;
    virtual std::string DeleteHistoryRow(std::string_view migrationId) const = 0;

    virtual std::string BeginTransaction() const = 0;
    virtual std::string CommitTransaction() const = 0;
    virtual std::string RollbackTransaction() const = 0;
};

}  // namespace Velmora::ServerModel::Migrations
