#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/postgres/PgError.h"

struct pg_conn;

namespace Velmora::Tests::Postgres {

// A statement parameter: text in PostgreSQL's input form, or SQL NULL.
using PgParam = std::optional<std::string>;
using PgRow = std::vector<std::optional<std::string>>;

// One libpq connection. Values always travel as parameters, never spliced into SQL text.
class PgConnection {
public:
    // Connects to `database` through the Unix socket in `socketDirectory`; throws PgError.
    PgConnection(const std::string& socketDirectory, int port, const std::string& user,
                 const std::string& database);
    ~PgConnection();
    PgConnection(PgConnection&& other) noexcept;
    PgConnection& operator=(PgConnection&& other) noexcept;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one or more statements without parameters; throws PgError.
    void Execute(std::string_view sql);
    // Runs one statement with $1..$n parameters and returns its rows as text; throws PgError.
    std::vector<PgRow> Query(std::string_view sql, const std::vector<PgParam>& params = {});
    // The first column of the only row.
    std::optional<std::string> Scalar(std::string_view sql,
                                      const std::vector<PgParam>& params = {});
    // Runs one statement and returns PostgreSQL's refusal instead of throwing it.
    std::optional<PgError> TryExecute(std::string_view sql,
                                      const std::vector<PgParam>& params = {});
    // Runs one statement inside a transaction that is always rolled back, so that probing a
    // constraint leaves no row behind; returns the refusal, if any.
    std::optional<PgError> TryInRolledBackTransaction(std::string_view sql,
                                                      const std::vector<PgParam>& params = {});

private:
    pg_conn* connection_ = nullptr;
};

}  // namespace Velmora::Tests::Postgres
