/*
 * Writes PostgreSQL statements for a list of column operations, and for the lock, history table
 * and transactions around them. Generate walks the operations in order and appends one or more
 * commands for each, while a set of row-version columns, seeded from the starting model, tells
 * later operations which columns have a trigger to maintain. Types pass through the SQL Server
 * spelling before they are mapped. Nothing is executed here: the methods return text or throw
 * MigrationError.
 */
#include "server-model/migrations/PostgresMigrationSqlGenerator.h"

#include <set>
#include <utility>

#include "server-model/migrations/MigrationError.h"
#include "server-model/migrations/MigrationNames.h"
#include "server-model/migrations/OperationColumnType.h"
#include "server-model/sql/PostgresFragmentTranslator.h"
#include "server-model/sql/PostgresSchemaGenerator.h"
#include "server-model/sql/PostgresTypeMapper.h"

namespace Velmora::ServerModel::Migrations {
namespace {

using Sql::PostgresColumnType;
using Sql::PostgresSchemaGenerator;
namespace History = Names::History;

using Commands = std::vector<std::string>;

std::string Quote(std::string_view identifier) {
    return PostgresSchemaGenerator::Quote(identifier);
}

// A string literal as the schema generator writes it, used wherever a name or value must stand in
// a statement as data and not as an identifier.
std::string Text(std::string_view text) {
    return PostgresSchemaGenerator::Literal(Modeling::ConstantValue(std::string(text)),
                                            Modeling::ValueKind::String);
}

std::string TableName(const std::optional<std::string>& schema, const std::string& table) {
    return (schema ? Quote(*schema) + "." : std::string()) + Quote(table);
}

// The mapped type carries flags besides its text: IsRowVersion and IsByte decide in Add and Alter
// which extra statements or checks a column needs.
PostgresColumnType TypeOf(const ColumnDefinition& column) {
    return Sql::PostgresTypeMapper::Map(OperationColumnType::StoreType(column));
}

// Default SQL takes precedence over a constant default. An empty result means that the column has
// no default, and callers test for that before writing a DEFAULT clause.
std::string DefaultExpression(const ColumnDefinition& column) {
    if (column.DefaultValueSql) {
        return Sql::PostgresFragmentTranslator::DefaultSql(*column.DefaultValueSql);
    }
    if (column.DefaultValue)
        return PostgresSchemaGenerator::Literal(*column.DefaultValue, column.Kind);
    return "";
}

std::string CollationClause(const ColumnDefinition& column) {
    if (!column.Collation) return "";
    for (char c : *column.Collation) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!allowed) throw MigrationError("malformed collation name '" + *column.Collation + "'");
    }
    return " COLLATE " + Quote(*column.Collation);
}

void RefuseUnsupported(const ColumnDefinition& column, const std::string& what) {
    if (column.ComputedColumnSql) {
        throw MigrationError(what + ": computed SQL Server expressions have no PostgreSQL form");
    }
    if (column.Comment) throw MigrationError(what + ": column comments are not supported");
}

// The row-version columns as the operations go: those of the model the database
// starts from, then as each add, drop, rename and alteration leaves them.
class RowVersionColumns {
public:
    // Entries are pairs of table name and column name without a schema, so lookups are meaningful
    // only for operations that name no schema.
    explicit RowVersionColumns(const Modeling::Model& model) {
        for (const auto& entity : model.EntityTypes) {
            for (const auto& property : entity.Properties) {
                if (property.IsRowVersion) columns_.emplace(entity.TableName, property.ColumnName);
            }
        }
    }

    bool Contains(const std::string& table, const std::string& column) const {
        return columns_.contains({table, column});
    }
    void Add(const std::string& table, const std::string& column) {
        columns_.emplace(table, column);
    }
    void Remove(const std::string& table, const std::string& column) {
        columns_.erase({table, column});
    }

private:
    std::set<std::pair<std::string, std::string>> columns_;
};

// The trigger statements of the schema generator, for a table and column given
// by name.
Commands CreateTrigger(const std::string& table, const std::string& column) {
    Modeling::EntityType entity;
    entity.TableName = table;
    Modeling::Property property;
    property.ColumnName = column;
    return PostgresSchemaGenerator::CreateRowVersionTrigger(entity, property);
}

Commands DropTrigger(const std::string& table, const std::string& column) {
    Modeling::EntityType entity;
    entity.TableName = table;
    Modeling::Property property;
    property.ColumnName = column;
    return PostgresSchemaGenerator::DropRowVersionTrigger(entity, property);
}

void Append(Commands& commands, Commands more) {
    for (auto& command : more) commands.push_back(std::move(command));
}

// The trigger helpers and RowVersionColumns take a bare table name, so a column in a named schema
// could not be told from one in a table of the same name in the default schema.
void RefuseRowVersionInSchema(const std::optional<std::string>& schema, const std::string& what) {
    if (schema) throw MigrationError(what + ": row versions are kept in the default schema only");
}

// An ordinary column takes a single statement. A row version takes several, in a fixed order: add
// as nullable, create the trigger, fill the existing rows, then require a value.
void Add(Commands& commands, const AddColumnOperation& add, RowVersionColumns& rowVersions) {
    const auto what = "add column " + add.Name;
    const auto& column = add.Column;
    RefuseUnsupported(column, what);
    const auto table = TableName(add.Schema, add.Table);
    const auto quoted = Quote(add.Name);
    const auto type = TypeOf(column);
    if (type.IsRowVersion) {
        // Existing rows receive their versions from the trigger before the column
        // turns required; a constant default would give them all the same one, so
        // none is written.
        RefuseRowVersionInSchema(add.Schema, what);
        // Added as nullable even when it is required, because a NOT NULL column without a default
        // cannot be added to a table that already has rows.
        commands.push_back("ALTER TABLE " + table + " ADD COLUMN " + quoted + " " + type.Type +
                           " NULL");
        Append(commands, CreateTrigger(add.Table, add.Name));
        // The sequence name is quoted twice, first as an identifier and then as a literal: nextval
        // parses its text argument as an identifier and would fold an unquoted name to lower case.
        // nextval runs once per row, and int8send turns each number into eight bytes for the bytea
        // column.
        commands.push_back("UPDATE " + table + " SET " + quoted + " = int8send(nextval(" +
                           Text(Quote(PostgresSchemaGenerator::kRowVersionSequence)) + "))");
        if (!column.IsNullable) {
            commands.push_back("ALTER TABLE " + table + " ALTER COLUMN " + quoted +
                               " SET NOT NULL");
        }
        // Recorded so that a later drop or rename in the same list finds the trigger.
        rowVersions.Add(add.Table, add.Name);
        return;
    }
    std::string statement = "ALTER TABLE " + table + " ADD COLUMN " + quoted + " " + type.Type +
                            CollationClause(column) + (column.IsNullable ? " NULL" : " NOT NULL");
    // A required column without a default gets no DEFAULT clause, and PostgreSQL then refuses the
    // statement if the table has rows.
    if (const auto defaultExpression = DefaultExpression(column); !defaultExpression.empty()) {
        statement += " DEFAULT " + defaultExpression;
    }
    // PostgreSQL has no unsigned one-byte integer, so the check keeps the range that tinyint has
    // in SQL Server.
    if (type.IsByte) statement += " CHECK (" + quoted + " BETWEEN 0 AND 255)";
    commands.push_back(std::move(statement));
}

// The trigger goes before the column, because a trigger left behind would still refer to the
// column on the next write. An operation with a schema skips this step, as row versions are
// tracked for the default schema only.
void Drop(Commands& commands, const DropColumnOperation& drop, RowVersionColumns& rowVersions) {
    if (!drop.Schema && rowVersions.Contains(drop.Table, drop.Name)) {
        Append(commands, DropTrigger(drop.Table, drop.Name));
        rowVersions.Remove(drop.Table, drop.Name);
    }
    commands.push_back("ALTER TABLE " + TableName(drop.Schema, drop.Table) + " DROP COLUMN " +
                       Quote(drop.Name));
}

void Rename(Commands& commands, const RenameColumnOperation& rename,
            RowVersionColumns& rowVersions) {
    // Looked up once under the old name, before the set changes, because both trigger steps depend
    // on the answer.
    const bool rowVersion = !rename.Schema && rowVersions.Contains(rename.Table, rename.Name);
    if (rowVersion) Append(commands, DropTrigger(rename.Table, rename.Name));
    commands.push_back("ALTER TABLE " + TableName(rename.Schema, rename.Table) + " RENAME COLUMN " +
                       Quote(rename.Name) + " TO " + Quote(rename.NewName));
    if (rowVersion) {
        // The trigger is bound to a column name, so it is created anew once the new name exists.
        // The set follows the rename, which lets a second rename or a drop later in the list find
        // the column under its new name.
        Append(commands, CreateTrigger(rename.Table, rename.NewName));
        rowVersions.Remove(rename.Table, rename.Name);
        rowVersions.Add(rename.Table, rename.NewName);
    }
}

// All refusals come before the first command is appended, so a refused alteration adds nothing to
// the list. The commands then depend on their order: old default off, nulls filled, type,
// nullability, new default.
void Alter(Commands& commands, const AlterColumnOperation& alter) {
    const auto what = "alter column " + alter.Name;
    const auto& column = alter.Column;
    RefuseUnsupported(column, what);
    if (alter.OldColumn.ComputedColumnSql) throw MigrationError(what + ": a computed column");
    if (column.IsRowVersion != alter.OldColumn.IsRowVersion) {
        throw MigrationError(what + ": a column cannot become or stop being a row version");
    }
    const auto type = TypeOf(column);
    const auto oldType = TypeOf(alter.OldColumn);
    // The range check is written only when a column is added; an alteration neither adds nor
    // removes it, so both sides must agree on it.
    if (type.IsByte != oldType.IsByte) {
        throw MigrationError(what + ": a column cannot become or stop being a byte column");
    }
    const auto prefix = "ALTER TABLE " + TableName(alter.Schema, alter.Table) + " ALTER COLUMN " +
                        Quote(alter.Name);
    const auto quoted = Quote(alter.Name);
    // The trigger supplies a row version's value, so a default stated for such a column is
    // ignored.
    const auto defaultExpression = column.IsRowVersion ? std::string() : DefaultExpression(column);
    // Comes before the type change because PostgreSQL would have to convert the old default to the
    // new type and fails when it cannot. Dropping a default that does not exist is no error.
    commands.push_back(prefix + " DROP DEFAULT");
    // SET NOT NULL fails while any row holds null. With a default of 0 the rows that hold null
    // become 0 here; without a default they are left alone and the later statement fails on them.
    if (!column.IsNullable && !defaultExpression.empty()) {
        commands.push_back("UPDATE " + TableName(alter.Schema, alter.Table) + " SET " + quoted +
                           " = " + defaultExpression + " WHERE " + quoted + " IS NULL");
    }
    // A collation change alone also needs the TYPE form, since PostgreSQL has no separate
    // statement for it. The explicit USING cast allows conversions that PostgreSQL does not make
    // implicitly, such as text to integer.
    if (type.Type != oldType.Type || column.Collation != alter.OldColumn.Collation) {
        commands.push_back(prefix + " TYPE " + type.Type + CollationClause(column) + " USING " +
                           quoted + "::" + type.Type);
    }
    // Sent even when the nullability is unchanged; PostgreSQL accepts the repetition.
    commands.push_back(prefix + (column.IsNullable ? " DROP NOT NULL" : " SET NOT NULL"));
    if (!defaultExpression.empty())
        commands.push_back(prefix + " SET DEFAULT " + defaultExpression);
}

std::string HistoryTable() {
    return Quote(History::Table);
}

}  // namespace

// The model must describe the database before the first operation: the row-version set is read
// from it once and from then on follows the operations alone. The result can hold more commands
// than there are operations, and their order must be kept.
std::vector<std::string> PostgresMigrationSqlGenerator::Generate(
    const std::vector<MigrationOperation>& operations, const Modeling::Model& model) const {
    Commands commands;
    RowVersionColumns rowVersions(model);
    for (const auto& operation : operations) {
        std::visit(
            [&](const auto& op) {
                using Op = std::decay_t<decltype(op)>;
                if constexpr (std::is_same_v<Op, AddColumnOperation>)
                    Add(commands, op, rowVersions);
                if constexpr (std::is_same_v<Op, DropColumnOperation>)
                    Drop(commands, op, rowVersions);
                if constexpr (std::is_same_v<Op, RenameColumnOperation>) {
                    Rename(commands, op, rowVersions);
                }
                if constexpr (std::is_same_v<Op, AlterColumnOperation>) Alter(commands, op);
            },
            operation);
    }
    return commands;
}

// A session-level advisory lock: the call waits until the key is free, and the lock outlasts
// commits and rollbacks. ReleaseLock must therefore run on the same connection with the same key.
std::string PostgresMigrationSqlGenerator::AcquireLock() const {
    return "SELECT pg_advisory_lock(" + std::to_string(History::LockKey) + ")";
}

std::string PostgresMigrationSqlGenerator::ReleaseLock() const {
    return "SELECT pg_advisory_unlock(" + std::to_string(History::LockKey) + ")";
}

// The migration id is the primary key, so recording the same migration twice fails instead of
// adding a second row.
std::string PostgresMigrationSqlGenerator::CreateHistoryTableIfMissing() const {
    return "CREATE TABLE IF NOT EXISTS " + HistoryTable() + " (\n    " +
           Quote(History::MigrationIdColumn) + " varchar(" +
           std::to_string(History::MigrationIdLength) + ") NOT NULL,\n    " +
           Quote(History::ProductVersionColumn) + " varchar(" +
           std::to_string(History::ProductVersionLength) + ") NOT NULL,\n    CONSTRAINT " +
           PostgresSchemaGenerator::QuoteObjectName("PK_" + std::string(History::Table)) +
           " PRIMARY KEY (" + Quote(History::MigrationIdColumn) + ")\n)";
}

std::string PostgresMigrationSqlGenerator::SelectAppliedMigrations() const {
    return "SELECT " + Quote(History::MigrationIdColumn) + " FROM " + HistoryTable() +
           " ORDER BY " + Quote(History::MigrationIdColumn);
}

// Both values are written into the statement as literals, because the method returns plain text
// with no parameters to bind.
std::string PostgresMigrationSqlGenerator::InsertHistoryRow(std::string_view migrationId,
                                                            std::string_view productVersion) const {
    return "INSERT INTO " + HistoryTable() + " (" + Quote(History::MigrationIdColumn) + ", " +
           Quote(History::ProductVersionColumn) + ") VALUES (" + Text(migrationId) + ", " +
           Text(productVersion) + ")";
}

std::string PostgresMigrationSqlGenerator::DeleteHistoryRow(std::string_view migrationId) const {
    return "DELETE FROM " + HistoryTable() + " WHERE " + Quote(History::MigrationIdColumn) + " = " +
           Text(migrationId);
}

std::string PostgresMigrationSqlGenerator::BeginTransaction() const {
    return "BEGIN";
}
std::string PostgresMigrationSqlGenerator::CommitTransaction() const {
    return "COMMIT";
}
std::string PostgresMigrationSqlGenerator::RollbackTransaction() const {
    return "ROLLBACK";
}

}  // namespace Velmora::ServerModel::Migrations
