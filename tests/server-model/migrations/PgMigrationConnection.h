/*
 * Adapts a PostgreSQL harness connection to the interface the migration engine runs against,
 * passing statements on unchanged and reducing a result set to the text of its first column.
 */
#pragma once

#include <string>
#include <vector>

#include "server-model/migrations/IMigrationConnection.h"
#include "support/postgres/PgConnection.h"

namespace Velmora::Tests {

// The migration engine's connection over a test harness connection to PostgreSQL.
class PgMigrationConnection final : public ServerModel::Migrations::IMigrationConnection {
public:
    explicit PgMigrationConnection(Postgres::PgConnection& connection) : connection_(connection) {}

    void Execute(const std::string& sql) override { connection_.Execute(sql); }

    std::vector<std::string> QueryFirstColumn(const std::string& sql) override {
        std::vector<std::string> values;
        for (const auto& row : connection_.Query(sql)) {
            // A row without columns and an SQL NULL both become an empty string.
            values.push_back(row.empty() || !row.front() ? std::string() : *row.front());
        }
        return values;
    }

private:
    // Not owned, so it must outlive this adapter.
    Postgres::PgConnection& connection_;
};

}  // namespace Velmora::Tests
