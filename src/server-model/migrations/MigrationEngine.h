#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server-model/migrations/IMigrationConnection.h"
#include "server-model/migrations/IMigrationSqlGenerator.h"
#include "server-model/migrations/MigrationChain.h"

namespace Velmora::ServerModel::Migrations {

// Applies and reverts a migration chain on one database and records what it
// applied in a history table (created when missing). A run holds the database's
// migration lock from start to end, so two engines never migrate one database
// at once, and runs each migration in a transaction of its own together with
// its history row: a failure rolls back that migration alone, leaves the ones
// before it applied and recorded, and is thrown as MigrationError naming the
// migration. A database that records a migration this chain lacks is refused
// untouched.
class MigrationEngine {
public:
    // Stands before the first migration, as a target of RevertTo.
    static constexpr std::string_view BeforeFirst = "0";

    MigrationEngine(IMigrationConnection& connection, const IMigrationSqlGenerator& generator,
                    const MigrationChain& chain);

    // The identifiers the database records as applied, in chain order.
    std::vector<std::string> AppliedMigrations();

    // Runs Up, in chain order, for every migration up to and including
    // `migrationId` that the database does not record, recording each; gaps are
    // filled in order. Returns the identifiers run, in the order run (empty when
    // the database was up to date).
    std::vector<std::string> BringTo(std::string_view migrationId);
    std::vector<std::string> BringToLatest();

    // Runs Down, newest first, for every recorded migration after `migrationId`
    // (or for all of them with BeforeFirst), removing each record. Returns the
    // identifiers run, in order.
    std::vector<std::string> RevertTo(std::string_view migrationId);

private:
    class LockScope;

    // The chain indexes of the recorded migrations, ascending.
    std::vector<std::size_t> AppliedIndexes();
    void Run(const std::vector<std::string>& commands, std::string_view migrationId,
             std::string_view direction);

    IMigrationConnection& connection_;
    const IMigrationSqlGenerator& generator_;
    const MigrationChain& chain_;
};

}  // namespace Velmora::ServerModel::Migrations
