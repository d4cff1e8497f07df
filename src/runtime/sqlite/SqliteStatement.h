#pragma once

#include <string_view>
#include <vector>

#include "runtime/sqlite/SqliteValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Velmora::Runtime {

// One prepared statement of exactly one SQL statement, finalised on destruction. Used by
// SqliteConnection while it holds its lock; not thread-safe on its own.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* database, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds every parameter of the statement; the count must match the statement's '?' marks.
    void Bind(const SqliteParameters& parameters);

    // Advances to the next result row; false once the statement is done.
    bool Step();

    int ColumnCount() const;
    std::string_view ColumnName(int index) const;
    SqliteValue Column(int index) const;

    // For each name, the index of the result column of that name (compared as SQLite compares
    // identifiers, ignoring ASCII case), or -1 when the result has none.
    std::vector<int> MatchColumns(const std::vector<std::string_view>& names) const;

private:
    [[noreturn]] void ThrowLastError(std::string_view action) const;

    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace Velmora::Runtime
