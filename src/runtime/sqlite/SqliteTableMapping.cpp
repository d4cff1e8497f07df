/*
 * Turns a table definition and its columns into the table's SQL, and rearranges row values to fit
 * those statements. The constructor validates first, so the SQL methods can rely on well-formed
 * names, at least one column, and key and index columns that exist. Row values arrive in column
 * order; InsertValues and UpdateValues bring them into the order of the '?' marks in InsertSql and
 * UpdateSql, so each pair must change together. Methods that address a row by its key go through
 * PrimaryKeyIndex, which throws when the table has none.
 */
#include "runtime/sqlite/SqliteTableMapping.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

#include "runtime/sqlite/SqliteException.h"
#include "runtime/text/TextCompare.h"

namespace Velmora::Runtime {

namespace {

// "Notes_2" passes; an empty name, "2Notes" and "My Notes" do not.
bool IsIdentifier(std::string_view text) {
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front()))) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// SQLite treats column names that differ only in case as the same, so lookups here do too.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return TextCompare::Equals(a, b, StringComparison::OrdinalIgnoreCase);
}

[[noreturn]] void ThrowMisuse(const std::string& message) {
    throw SqliteException(SQLITE_MISUSE, message);
}

// Also joins longer fragments, such as column definitions and assignments. An empty list gives an
// empty text.
std::string JoinColumns(const std::vector<std::string>& quoted, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (i > 0) text += separator;
        text += quoted[i];
    }
    return text;
}

}  // namespace

SqliteTableMapping::SqliteTableMapping(SqliteTableDefinition definition,
                                       std::vector<SqliteColumn> columns)
    : definition_(std::move(definition)), columns_(std::move(columns)) {
    // Validation comes before the key lookup, so that a wrong key name is reported as a primary
    // key error. Both work on the members, as the constructor's arguments have been moved from.
    Validate();
    if (!definition_.PrimaryKeyMember().empty())
        primaryKey_ = ColumnIndex(definition_.PrimaryKeyMember());
}

void SqliteTableMapping::Validate() const {
    if (!IsIdentifier(definition_.Name()))
        ThrowMisuse("invalid table name '" + definition_.Name() + "'");
    if (columns_.empty()) ThrowMisuse("table '" + definition_.Name() + "' has no columns");
    for (const auto& column : columns_) {
        if (!IsIdentifier(column.Name)) ThrowMisuse("invalid column name '" + column.Name + "'");
    }
    if (!definition_.PrimaryKeyMember().empty() && !FindColumn(definition_.PrimaryKeyMember())) {
        ThrowMisuse("primary key '" + definition_.PrimaryKeyMember() + "' is not a column of '" +
                    definition_.Name() + "'");
    }
    // The order of the tests matters: the lookup is dereferenced only when a key is named, and the
    // check above has shown that it is a column. SQLite allows AUTOINCREMENT only on a key
    // declared exactly INTEGER.
    if (definition_.AutoIncrement() &&
        (definition_.PrimaryKeyMember().empty() ||
         columns_[*FindColumn(definition_.PrimaryKeyMember())].DeclaredType != "INTEGER")) {
        ThrowMisuse("an auto-increment key of '" + definition_.Name() + "' must be an integer");
    }
    for (const auto& index : definition_.Indexes()) {
        if (!IsIdentifier(index.Name) || index.Columns.empty()) {
            ThrowMisuse("invalid index '" + index.Name + "' on '" + definition_.Name() + "'");
        }
        for (const auto& column : index.Columns) {
            if (!FindColumn(column)) {
                ThrowMisuse("index '" + index.Name + "' names unknown column '" + column + "'");
            }
        }
    }
}

std::size_t SqliteTableMapping::PrimaryKeyIndex() const {
    if (!primaryKey_) ThrowMisuse("table '" + definition_.Name() + "' has no primary key");
    return *primaryKey_;
}

std::optional<std::size_t> SqliteTableMapping::FindColumn(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (EqualsIgnoreCase(columns_[i].Name, name)) return i;
    }
    return std::nullopt;
}

// The variant of FindColumn for names that must exist: it throws SQLITE_MISUSE instead of
// returning an empty optional.
std::size_t SqliteTableMapping::ColumnIndex(std::string_view name) const {
    if (auto index = FindColumn(name)) return *index;
    ThrowMisuse("'" + std::string(name) + "' is not a column of '" + definition_.Name() + "'");
}

// A quote inside the name is doubled, so a"b becomes "a""b". Quoting also lets a member carry the
// name of an SQL keyword, such as Order.
std::string SqliteTableMapping::QuoteIdentifier(std::string_view identifier) {
    std::string quoted = "\"";
    for (char c : identifier) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string SqliteTableMapping::QuotedColumn(std::size_t index) const {
    // An index past the last column throws std::out_of_range.
    return QuoteIdentifier(columns_.at(index).Name);
}

std::string SqliteTableMapping::CreateTableSql() const {
    std::vector<std::string> columnSql;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        std::string sql = QuotedColumn(i);
        if (!columns_[i].DeclaredType.empty()) sql += " " + std::string(columns_[i].DeclaredType);
        // Without a key the optional is empty and equals no index. A key supplied by the caller
        // gets NOT NULL explicitly, because SQLite otherwise accepts NULL in primary keys that are
        // not INTEGER.
        if (primaryKey_ == i) {
            sql += definition_.AutoIncrement() ? " PRIMARY KEY AUTOINCREMENT"
                                               : " NOT NULL PRIMARY KEY";
        } else if (!columns_[i].Nullable) {
            sql += " NOT NULL";
        }
        columnSql.push_back(std::move(sql));
    }
    // A table that already exists is left as it is, even when its columns differ from this
    // mapping.
    return "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(definition_.Name()) + " (" +
           JoinColumns(columnSql, ", ") + ")";
}

// Gives one statement per index, since SqliteStatement accepts exactly one at a time.
std::vector<std::string> SqliteTableMapping::CreateIndexSql() const {
    std::vector<std::string> statements;
    for (const auto& index : definition_.Indexes()) {
        std::vector<std::string> quoted;
        for (const auto& column : index.Columns)
            quoted.push_back(QuotedColumn(ColumnIndex(column)));
        // SQLite goes by the index name alone here: if an index of that name exists, a changed
        // column list or uniqueness has no effect.
        statements.push_back(std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") +
                             "INDEX IF NOT EXISTS " + QuoteIdentifier(index.Name) + " ON " +
                             QuoteIdentifier(definition_.Name()) + " (" +
                             JoinColumns(quoted, ", ") + ")");
    }
    return statements;
}

// Naming the columns instead of using * fixes the result order to that of the mapping, whatever
// the order in the database. The text ends after the table name, so FindSql and
// SqliteSelectBuilder can append their clauses.
std::string SqliteTableMapping::SelectSql() const {
    std::vector<std::string> quoted;
    for (std::size_t i = 0; i < columns_.size(); ++i) quoted.push_back(QuotedColumn(i));
    return "SELECT " + JoinColumns(quoted, ", ") + " FROM " + QuoteIdentifier(definition_.Name());
}

// Takes one parameter, the key value.
std::string SqliteTableMapping::FindSql() const {
    return SelectSql() + " WHERE " + QuotedColumn(PrimaryKeyIndex()) + " = ?";
}

std::string SqliteTableMapping::DeleteByKeySql() const {
    return "DELETE FROM " + QuoteIdentifier(definition_.Name()) + " WHERE " +
           QuotedColumn(PrimaryKeyIndex()) + " = ?";
}

std::string SqliteTableMapping::DeleteAllSql() const {
    return "DELETE FROM " + QuoteIdentifier(definition_.Name());
}

// The key only selects the row and is not assigned, so its mark comes last. Columns Id, Title and
// Date with key Id give SET "Title" = ?, "Date" = ? WHERE "Id" = ?.
std::string SqliteTableMapping::UpdateSql() const {
    const std::size_t key = PrimaryKeyIndex();
    std::vector<std::string> assignments;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i != key) assignments.push_back(QuotedColumn(i) + " = ?");
    }
    // A table whose only column is the key would give an empty SET list, which is not valid SQL.
    if (assignments.empty())
        ThrowMisuse("table '" + definition_.Name() + "' has nothing to update");
    return "UPDATE " + QuoteIdentifier(definition_.Name()) + " SET " +
           JoinColumns(assignments, ", ") + " WHERE " + QuotedColumn(key) + " = ?";
}

// Shared by InsertSql and InsertValues, so that both leave out the same column. A generated key is
// omitted to let SQLite assign it.
bool SqliteTableMapping::IsInsertedColumn(std::size_t index) const {
    return !(definition_.AutoIncrement() && primaryKey_ == index);
}

std::string SqliteTableMapping::InsertSql() const {
    std::vector<std::string> quoted;
    std::vector<std::string> placeholders;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!IsInsertedColumn(i)) continue;
        quoted.push_back(QuotedColumn(i));
        placeholders.emplace_back("?");
    }
    // Happens when the generated key is the only column; SQLite has no form with empty column and
    // value lists.
    if (quoted.empty()) {
        return "INSERT INTO " + QuoteIdentifier(definition_.Name()) + " DEFAULT VALUES";
    }
    return "INSERT INTO " + QuoteIdentifier(definition_.Name()) + " (" + JoinColumns(quoted, ", ") +
           ") VALUES (" + JoinColumns(placeholders, ", ") + ")";
}

// Moves the key value to the end to match UpdateSql: with the key at index 0, {5, "a", "b"}
// becomes {"a", "b", 5}.
SqliteParameters SqliteTableMapping::UpdateValues(SqliteParameters rowValues) const {
    const std::size_t key = PrimaryKeyIndex();
    // The value is taken out before erase, which shifts the later values down over its place.
    SqliteValue keyValue = std::move(rowValues.at(key));
    rowValues.erase(rowValues.begin() + static_cast<std::ptrdiff_t>(key));
    rowValues.push_back(std::move(keyValue));
    return rowValues;
}

// Expects one value per column in column order. With a generated key at index 0, {0, "a", "b"}
// becomes {"a", "b"}, so whatever the row holds as its key is ignored.
SqliteParameters SqliteTableMapping::InsertValues(SqliteParameters rowValues) const {
    SqliteParameters inserted;
    for (std::size_t i = 0; i < rowValues.size(); ++i) {
        if (IsInsertedColumn(i)) inserted.push_back(std::move(rowValues[i]));
    }
    return inserted;
}

}  // namespace Velmora::Runtime
