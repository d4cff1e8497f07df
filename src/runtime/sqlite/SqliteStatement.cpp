/*
 * Runs one prepared statement: the constructor compiles it, Bind sets its parameters, Step
 * executes it row by row and Column copies values out of the current row. Bind belongs before the
 * first Step, since nothing here resets the statement, and Column has a row to read only after
 * Step returned true. MatchColumns links result columns to names, so that a row can be read
 * whatever the column order. SQLite errors are read from the connection, so ThrowLastError must
 * directly follow the failed call, before another call replaces them.
 */
#include "runtime/sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "runtime/sqlite/SqliteException.h"

namespace Velmora::Runtime {

namespace {

// Accepts what may follow the statement: "SELECT 1; " leaves only blanks, while "SELECT 1; SELECT
// 2" does not. A trailing SQL comment is not blank.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == ';';
    });
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* database, std::string_view sql) : database_(database) {
    const char* tail = nullptr;
    // The length is passed because a string_view need not end in a null character. SQLite sets
    // tail to the first character it did not compile.
    const int result =
        sqlite3_prepare_v2(database_, sql.data(), static_cast<int>(sql.size()), &statement_, &tail);
    if (result != SQLITE_OK) ThrowLastError("prepare");
    const auto consumed = static_cast<std::size_t>(tail - sql.data());
    // SQLite reports success with a null statement when the text is empty or holds only a comment.
    if (statement_ == nullptr || !IsBlank(sql.substr(consumed))) {
        // The destructor does not run when the constructor throws, so the statement must be
        // finalised here.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        throw SqliteException(SQLITE_MISUSE, "expected exactly one SQL statement");
    }
}

SqliteStatement::~SqliteStatement() {
    // Finalising a null statement does nothing.
    sqlite3_finalize(statement_);
}

void SqliteStatement::Bind(const SqliteParameters& parameters) {
    const int expected = sqlite3_bind_parameter_count(statement_);
    // SQLite treats an unbound parameter as NULL without an error, so a list that is too short
    // would otherwise run with wrong values.
    if (static_cast<std::size_t>(expected) != parameters.size()) {
        throw SqliteException(SQLITE_RANGE, "the statement takes " + std::to_string(expected) +
                                                " parameters, " +
                                                std::to_string(parameters.size()) + " given");
    }
    // SQLite numbers parameters from 1 and the vector from 0, hence i + 1 in the calls.
    for (int i = 0; i < expected; ++i) {
        const SqliteValue& value = parameters[static_cast<std::size_t>(i)];
        int result = SQLITE_OK;
        switch (value.GetType()) {
            case SqliteValue::Type::Null:
                result = sqlite3_bind_null(statement_, i + 1);
                break;
            case SqliteValue::Type::Integer:
                result = sqlite3_bind_int64(statement_, i + 1, value.AsInteger());
                break;
            case SqliteValue::Type::Real:
                result = sqlite3_bind_double(statement_, i + 1, value.AsReal());
                break;
            case SqliteValue::Type::Text:
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the parameters may be destroyed
                // before Step runs.
                result = sqlite3_bind_text64(statement_, i + 1, value.AsText().data(),
                                             value.AsText().size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            case SqliteValue::Type::Blob:
                // A zero-length blob is bound as such, not as NULL.
                result = value.AsBlob().empty()
                             ? sqlite3_bind_zeroblob(statement_, i + 1, 0)
                             : sqlite3_bind_blob64(statement_, i + 1, value.AsBlob().data(),
                                                   value.AsBlob().size(), SQLITE_TRANSIENT);
                break;
        }
        if (result != SQLITE_OK) ThrowLastError("bind");
    }
}

bool SqliteStatement::Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // Constraint violations surface here and not in Bind. ThrowLastError does not return, so no
    // value is needed after it.
    ThrowLastError("execute");
}

int SqliteStatement::ColumnCount() const {
    return sqlite3_column_count(statement_);
}

std::string_view SqliteStatement::ColumnName(int index) const {
    const char* name = sqlite3_column_name(statement_, index);
    // The view points into memory owned by SQLite; copy it to keep it beyond the statement.
    return name != nullptr ? std::string_view(name) : std::string_view();
}

SqliteValue SqliteStatement::Column(int index) const {
    // Goes by the type of the stored value and not the declared type of the column, so one column
    // may give different types from row to row.
    switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_INTEGER:
            return SqliteValue(static_cast<std::int64_t>(sqlite3_column_int64(statement_, index)));
        case SQLITE_FLOAT:
            return SqliteValue(sqlite3_column_double(statement_, index));
        case SQLITE_TEXT: {
            const auto* text =
                reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
            // The explicit length keeps null characters inside the text. It is asked for after
            // sqlite3_column_text, so it counts the UTF-8 bytes.
            return SqliteValue(std::string(
                text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))));
        }
        case SQLITE_BLOB: {
            const auto* bytes =
                static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, index));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, index));
            // SQLite returns a null pointer for a zero-length blob; the result is then an empty
            // blob and not a null value.
            return SqliteValue(bytes != nullptr ? SqliteBlob(bytes, bytes + size) : SqliteBlob());
        }
        default:
            return SqliteValue();
    }
}

std::vector<int> SqliteStatement::MatchColumns(const std::vector<std::string_view>& names) const {
    std::vector<int> matches(names.size(), -1);
    for (int column = 0; column < ColumnCount(); ++column) {
        const std::string_view columnName = ColumnName(column);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The first column of a name wins: result columns Id, Name, Id matched against {Name,
            // Id} give {1, 0}. The copies supply the terminating null that sqlite3_stricmp needs.
            if (matches[i] < 0 && sqlite3_stricmp(std::string(columnName).c_str(),
                                                  std::string(names[i]).c_str()) == 0) {
                matches[i] = column;
            }
        }
    }
    return matches;
}

void SqliteStatement::ThrowLastError(std::string_view action) const {
    throw SqliteException(
        sqlite3_extended_errcode(database_),
        "SQLite failed to " + std::string(action) + ": " + sqlite3_errmsg(database_));
}

}  // namespace Velmora::Runtime
