#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "server-model/modeling/Model.h"
#include "server-model/sql/PostgresSchemaGenerator.h"
#include "support/postgres/PostgresCluster.h"

// A database of the executable's throwaway cluster holding the schema generated from one model,
// and the shapes of the table-driven cases that probe it.
namespace Velmora::Tests::Schema {

using Postgres::PgConnection;
using Postgres::PgError;
using Postgres::PostgresCluster;

inline std::unique_ptr<PgConnection> CreateSchemaDatabase(std::string_view name,
                                                          const ServerModel::Modeling::Model& model,
                                                          const char* helpers) {
    auto database = std::make_unique<PgConnection>(PostgresCluster::Shared().CreateDatabase(name));
    for (const auto& statement : ServerModel::Sql::PostgresSchemaGenerator::GenerateSchema(model)) {
        database->Execute(statement);
    }
    database->Execute(helpers);
    return database;
}

inline std::string StateOf(const std::optional<PgError>& error) {
    return error ? error->SqlState() + " " + error->what() : "accepted";
}

// Opens a transaction that is rolled back however the test leaves the scope.
class RolledBackTransaction {
public:
    explicit RolledBackTransaction(PgConnection& db) : db_(db) { db_.Execute("BEGIN"); }
    ~RolledBackTransaction() {
        try {
            db_.Execute("ROLLBACK");
        } catch (const PgError&) {
        }
    }
    RolledBackTransaction(const RolledBackTransaction&) = delete;
    RolledBackTransaction& operator=(const RolledBackTransaction&) = delete;

private:
    PgConnection& db_;
};

constexpr const char* kAccepted = nullptr;

// One statement and the SQLSTATE the schema answers with (kAccepted: no refusal).
struct WriteCase {
    const char* Name;
    const char* Sql;
    const char* RefusedWith;

    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.Name; }
};

inline void ExpectAnswer(PgConnection& db, const WriteCase& c) {
    const RolledBackTransaction transaction(db);
    const auto error = db.TryExecute(c.Sql);
    if (c.RefusedWith) {
        ASSERT_TRUE(error.has_value()) << "accepted";
        EXPECT_EQ(error->SqlState(), c.RefusedWith) << error->what();
    } else {
        EXPECT_FALSE(error.has_value()) << StateOf(error);
    }
}

// Rows set up (any number of statements), then one statement that must be refused with
// RefusedWith, or accepted and leave each query of Afterwards answering true.
struct DeleteCase {
    const char* Name;
    const char* Setup;
    const char* Delete;
    const char* RefusedWith;
    std::vector<const char*> Afterwards = {};

    friend void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.Name; }
};

inline void ExpectDeleteBehaviour(PgConnection& db, const DeleteCase& c) {
    const RolledBackTransaction transaction(db);
    db.Execute(c.Setup);
    const auto error = db.TryExecute(c.Delete);
    if (c.RefusedWith) {
        ASSERT_TRUE(error.has_value()) << "accepted";
        EXPECT_EQ(error->SqlState(), c.RefusedWith) << error->what();
        return;
    }
    ASSERT_FALSE(error.has_value()) << StateOf(error);
    for (const char* query : c.Afterwards) EXPECT_EQ(db.Scalar(query), "t") << query;
}

// A statement whose one result row holds boolean conditions that must all be true.
struct ConditionCase {
    const char* Name;
    const char* Sql;

    friend void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.Name; }
};

inline void ExpectConditions(PgConnection& db, const ConditionCase& c) {
    const RolledBackTransaction transaction(db);
    const auto rows = db.Query(c.Sql);
    ASSERT_EQ(rows.size(), 1u);
    for (std::size_t i = 0; i < rows[0].size(); ++i) {
        EXPECT_EQ(rows[0][i], "t") << "condition " << i + 1;
    }
}

}  // namespace Velmora::Tests::Schema
