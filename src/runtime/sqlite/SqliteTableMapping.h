#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/sqlite/SqliteTableDefinition.h"
#include "runtime/sqlite/SqliteValue.h"

namespace Velmora::Runtime {

struct SqliteColumn {
    std::string Name;
    std::string_view DeclaredType;
    bool Nullable = false;
};

// The table of one row type: its validated definition, its columns and the SQL text of the
// operations the typed layer performs. Identifiers come from code, never from input, and are
// still checked and quoted; values are always left to bound parameters.
class SqliteTableMapping {
public:
    SqliteTableMapping(SqliteTableDefinition definition, std::vector<SqliteColumn> columns);

    const SqliteTableDefinition& Definition() const noexcept { return definition_; }
    const std::vector<SqliteColumn>& Columns() const noexcept { return columns_; }
    std::string_view TableName() const noexcept { return definition_.Name(); }

    // Index of the primary key column; throws SqliteException (SQLITE_MISUSE) when there is none.
    std::size_t PrimaryKeyIndex() const;
    bool HasGeneratedKey() const noexcept { return definition_.AutoIncrement(); }

    // Case-insensitive lookup of a result column name, as SQLite compares identifiers.
    std::optional<std::size_t> FindColumn(std::string_view name) const;
    std::size_t ColumnIndex(std::string_view name) const;

    std::string QuotedColumn(std::size_t index) const;

    std::string CreateTableSql() const;
    std::vector<std::string> CreateIndexSql() const;
    std::string SelectSql() const;  // SELECT <all columns> FROM <table>
    std::string FindSql() const;
    std::string DeleteByKeySql() const;
    std::string DeleteAllSql() const;
    std::string UpdateSql() const;  // parameters: every column but the key, then the key
    std::string InsertSql() const;  // parameters: InsertValues()

    SqliteParameters UpdateValues(SqliteParameters rowValues) const;
    SqliteParameters InsertValues(SqliteParameters rowValues) const;

    static std::string QuoteIdentifier(std::string_view identifier);

private:
    void Validate() const;
    bool IsInsertedColumn(std::size_t index) const;

    SqliteTableDefinition definition_;
    std::vector<SqliteColumn> columns_;
    std::optional<std::size_t> primaryKey_;
};

}  // namespace Velmora::Runtime
