/*
 * Wraps a libpq connection and turns its results into rows of optional text and its failures into
 * PgError. Statements with parameters go through Run, while Execute uses the plain call that
 * accepts several statements at once. Query and Execute throw on refusal and TryExecute returns
 * the error; Scalar and the rolled-back probe are built on them.
 */
#include "support/postgres/PgConnection.h"

#include <libpq-fe.h>

#include <memory>
#include <utility>

namespace Velmora::Tests::Postgres {
namespace {

// Frees the result on every way out, including when an error is thrown from it.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

PgError ErrorOf(const PGresult* result, PGconn* connection) {
    // libpq can return no result at all, for example when it runs out of memory; the message then
    // comes from the connection and the SQLSTATE stays empty.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    return PgError(state ? state : "", message ? message : "unknown PostgreSQL error");
}

Result Run(PGconn* connection, std::string_view sql, const std::vector<PgParam>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    // These pointers borrow from params, which must outlive the call; a null pointer is sent as
    // SQL NULL, unlike an empty string.
    for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
    // A string_view need not end in a zero byte, which libpq requires.
    const std::string text(sql);
    // Without given types the server infers them; the final 0 asks for results as text, which
    // Query relies on.
    return Result(PQexecParams(connection, text.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0));
}

bool Succeeded(const PGresult* result) {
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

PgConnection::PgConnection(const std::string& socketDirectory, int port, const std::string& user,
                           const std::string& database) {
    const std::string portText = std::to_string(port);
    // Both arrays are read in parallel up to the null entry, so they must keep the same order and
    // length.
    const char* keywords[] = {"host", "port", "user", "dbname", "client_encoding", nullptr};
    const char* values[] = {socketDirectory.c_str(), portText.c_str(), user.c_str(),
                            database.c_str(),        "UTF8",           nullptr};
    connection_ = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(connection_) != CONNECTION_OK) {
        // The text belongs to the connection and must be copied before PQfinish. Closing here is
        // needed because the destructor does not run when a constructor throws.
        const std::string message = PQerrorMessage(connection_);
        PQfinish(connection_);
        connection_ = nullptr;
        throw PgError("", "cannot connect to " + database + ": " + message);
    }
    // By default libpq prints server notices to stderr; the empty callback keeps them out of the
    // test output.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    if (connection_) PQfinish(connection_);
}

PgConnection::PgConnection(PgConnection&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

PgConnection& PgConnection::operator=(PgConnection&& other) noexcept {
    if (this != &other) {
        if (connection_) PQfinish(connection_);
        // Leaving null in the source keeps its destructor from closing the same connection twice.
        connection_ = std::exchange(other.connection_, nullptr);
    }
    return *this;
}

void PgConnection::Execute(std::string_view sql) {
    const std::string text(sql);
    Result result(PQexec(connection_, text.c_str()));
    if (!Succeeded(result.get())) throw ErrorOf(result.get(), connection_);
}

std::vector<PgRow> PgConnection::Query(std::string_view sql, const std::vector<PgParam>& params) {
    auto result = Run(connection_, sql, params);
    if (!Succeeded(result.get())) throw ErrorOf(result.get(), connection_);
    std::vector<PgRow> rows;
    const int columns = PQnfields(result.get());
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        PgRow values;
        for (int column = 0; column < columns; ++column) {
            // PQgetvalue gives an empty string for NULL too, so this check is what keeps the two
            // apart.
            if (PQgetisnull(result.get(), row, column)) {
                values.emplace_back(std::nullopt);
            } else {
                values.emplace_back(PQgetvalue(result.get(), row, column));
            }
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

std::optional<std::string> PgConnection::Scalar(std::string_view sql,
                                                const std::vector<PgParam>& params) {
    const auto rows = Query(sql, params);
    // No row or several rows are an error, but further columns are ignored; a single NULL comes
    // back as nullopt without throwing.
    if (rows.size() != 1 || rows.front().empty()) {
        throw PgError("", "expected one row from: " + std::string(sql));
    }
    return rows.front().front();
}

std::optional<PgError> PgConnection::TryExecute(std::string_view sql,
                                                const std::vector<PgParam>& params) {
    auto result = Run(connection_, sql, params);
    if (Succeeded(result.get())) return std::nullopt;
    return ErrorOf(result.get(), connection_);
}

std::optional<PgError> PgConnection::TryInRolledBackTransaction(
    std::string_view sql, const std::vector<PgParam>& params) {
    Execute("BEGIN");
    // A refusal is returned, not thrown, so ROLLBACK is still reached, and it also ends a
    // transaction that the refusal aborted. A constraint deferred until commit is not reported,
    // since no commit happens.
    auto error = TryExecute(sql, params);
    Execute("ROLLBACK");
    return error;
}

}  // namespace Velmora::Tests::Postgres
