/*
 * Compares the history table with the chain and runs the scripts for the difference, upwards or
 * downwards. Each public operation that reaches the database first opens a lock scope, then reads
 * the recorded migrations as chain indexes, so the list it works from is read under the lock.
 * Scripts then go to the connection one command at a time. An exception ends the run at that
 * migration, and unwinding the scope releases the lock.
 */
#include "server-model/migrations/MigrationEngine.h"

#include <algorithm>
#include <exception>

#include "server-model/migrations/MigrationError.h"
#include "server-model/migrations/MigrationScript.h"

namespace Velmora::ServerModel::Migrations {

// Holds the database's migration lock and makes sure the history table exists;
// the lock is released however the run ends.
class MigrationEngine::LockScope {
public:
    LockScope(IMigrationConnection& connection, const IMigrationSqlGenerator& generator)
        : connection_(connection), generator_(generator) {
        try {
            connection_.Execute(generator_.AcquireLock());
        } catch (const std::exception& error) {
            throw MigrationError(std::string("the migration lock was not granted: ") +
                                 error.what());
        }
        try {
            connection_.Execute(generator_.CreateHistoryTableIfMissing());
        } catch (...) {
            // A constructor that throws gets no destructor call, so the lock just acquired has to
            // be released here before the error goes on.
            Release();
            throw;
        }
    }
    ~LockScope() { Release(); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    void Release() noexcept {
        if (released_) return;
        released_ = true;
        try {
            connection_.Execute(generator_.ReleaseLock());
        } catch (...) {
            // The lock ends with the session anyway; a failed release must not hide
            // the result.
        }
    }

    IMigrationConnection& connection_;
    const IMigrationSqlGenerator& generator_;
    bool released_ = false;
};

MigrationEngine::MigrationEngine(IMigrationConnection& connection,
                                 const IMigrationSqlGenerator& generator,
                                 const MigrationChain& chain)
    : connection_(connection), generator_(generator), chain_(chain) {}

std::vector<std::size_t> MigrationEngine::AppliedIndexes() {
    std::vector<std::size_t> indexes;
    for (const auto& id : connection_.QueryFirstColumn(generator_.SelectAppliedMigrations())) {
        const auto index = chain_.IndexOf(id);
        if (!index) {
            // An unknown identifier has no place in the chain order, so the caller stops here,
            // before it runs a migration command.
            throw MigrationError("the database records migration '" + id +
                                 "', which this chain does not have");
        }
        indexes.push_back(*index);
    }
    // The order of the query's rows is not relied on: BringTo needs ascending indexes for its
    // binary search, and RevertTo walks them backwards.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

std::vector<std::string> MigrationEngine::AppliedMigrations() {
    LockScope lock(connection_, generator_);
    std::vector<std::string> ids;
    for (const auto index : AppliedIndexes()) ids.emplace_back(chain_.At(index).Id());
    return ids;
}

std::vector<std::string> MigrationEngine::BringTo(std::string_view migrationId) {
    // The target is resolved before the lock is taken, so an unknown identifier fails without a
    // command being sent to the database.
    const auto target = chain_.RequireIndex(migrationId);
    LockScope lock(connection_, generator_);
    const auto applied = AppliedIndexes();
    std::vector<std::string> run;
    for (std::size_t index = 0; index <= target; ++index) {
        // With target index 3 and indexes 0 and 2 recorded, this runs 1 and then 3. Recorded
        // migrations beyond the target are left as they are.
        if (std::binary_search(applied.begin(), applied.end(), index)) continue;
        const auto id = chain_.At(index).Id();
        Run(MigrationScript::Up(chain_, index, generator_), id, "applying it");
        run.emplace_back(id);
    }
    return run;
}

std::vector<std::string> MigrationEngine::BringToLatest() {
    // Without this check, Size() - 1 would wrap around on an empty chain. No lock is taken in this
    // case.
    if (chain_.Size() == 0) return {};
    return BringTo(chain_.At(chain_.Size() - 1).Id());
}

std::vector<std::string> MigrationEngine::RevertTo(std::string_view migrationId) {
    const std::optional<std::size_t> target =
        migrationId == BeforeFirst ? std::nullopt : std::optional(chain_.RequireIndex(migrationId));
    LockScope lock(connection_, generator_);
    const auto applied = AppliedIndexes();
    std::vector<std::string> run;
    for (auto index = applied.rbegin(); index != applied.rend(); ++index) {
        // The target itself stays applied. With target index 1 and 0, 1, 3 recorded, only 3 is
        // reverted; without a target the loop reaches the first record. The indexes descend, so
        // the first one at or below the target ends the work.
        if (target && *index <= *target) break;
        const auto id = chain_.At(*index).Id();
        Run(MigrationScript::Down(chain_, *index, generator_), id, "reverting it");
        run.emplace_back(id);
    }
    return run;
}

void MigrationEngine::Run(const std::vector<std::string>& commands, std::string_view migrationId,
                          std::string_view direction) {
    try {
        for (const auto& command : commands) connection_.Execute(command);
    } catch (const std::exception& error) {
        // The failed command may have left its transaction open, so a rollback is tried before the
        // error is reported. If the rollback fails too, its own error is dropped.
        try {
            connection_.Execute(generator_.RollbackTransaction());
        } catch (...) {
            // The original failure is the one to report.
        }
        throw MigrationError("migration " + std::string(migrationId) + " failed while " +
                             std::string(direction) + ": " + error.what());
    }
}

}  // namespace Velmora::ServerModel::Migrations
