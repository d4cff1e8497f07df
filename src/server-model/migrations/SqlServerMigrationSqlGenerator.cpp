/*
 * Writes T-SQL for a list of column operations, and for the lock, history table and transactions
 * around them. Each operation becomes one command, which may hold several statements that must run
 * together because they share declared variables. Drops and alterations first remove any default
 * constraint bound to the column, using variable names numbered by a counter that runs through the
 * whole list. Nothing is executed here: the methods return text or throw MigrationError.
 */
#include "server-model/migrations/SqlServerMigrationSqlGenerator.h"

#include "server-model/migrations/MigrationError.h"
#include "server-model/migrations/MigrationNames.h"
#include "server-model/migrations/OperationColumnType.h"
#include "server-model/sql/SqlServerSchemaGenerator.h"

namespace Velmora::ServerModel::Migrations {
namespace {

using Sql::SqlServerSchemaGenerator;
namespace History = Names::History;

std::string Quote(std::string_view identifier) {
    return SqlServerSchemaGenerator::Quote(identifier);
}

// N'text', with quotes doubled.
std::string Text(std::string_view text) {
    return SqlServerSchemaGenerator::Literal(Modeling::ConstantValue(std::string(text)),
                                             Modeling::ValueKind::String);
}

// Without a schema the name stays unqualified, and the server resolves it by the connection's
// default schema.
std::string TableName(const std::optional<std::string>& schema, const std::string& table) {
    return (schema ? Quote(*schema) + "." : std::string()) + Quote(table);
}

// Default SQL takes precedence over a constant and is wrapped in parentheses, so getutcdate()
// becomes (getutcdate()). An empty result means no default.
std::string DefaultExpression(const ColumnDefinition& column) {
    if (column.DefaultValueSql) return "(" + column.DefaultValueSql->ToString() + ")";
    if (column.DefaultValue)
        return SqlServerSchemaGenerator::Literal(*column.DefaultValue, column.Kind);
    return "";
}

// The name is written without quotes, so the character check is what keeps other SQL out of the
// statement. Letters, digits and underscores cover names such as Latin1_General_CI_AS.
std::string CollationClause(const ColumnDefinition& column) {
    if (!column.Collation) return "";
    for (char c : *column.Collation) {
        const bool allowed =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed) throw MigrationError("malformed collation name '" + *column.Collation + "'");
    }
    return " COLLATE " + *column.Collation;
}

void RefuseComment(const ColumnDefinition& column, const std::string& what) {
    if (column.Comment) throw MigrationError(what + ": column comments are not supported");
}

// "[Name] type NULL DEFAULT ...", as ALTER TABLE ... ADD writes a column.
std::string AddedColumn(const std::string& name, const ColumnDefinition& column) {
    // A computed column takes its type from its expression, so the stated type, nullability,
    // collation and default are not written. It is PERSISTED only when IsStored is present and
    // true.
    if (column.ComputedColumnSql) {
        return Quote(name) + " AS (" + column.ComputedColumnSql->ToString() + ")" +
               (column.IsStored.value_or(false) ? " PERSISTED" : "");
    }
    std::string text = Quote(name) + " " + OperationColumnType::StoreType(column) +
                       CollationClause(column) + (column.IsNullable ? " NULL" : " NOT NULL");
    // SQL Server refuses a default on a row version and numbers existing rows
    // itself.
    const auto defaultExpression = column.IsRowVersion ? std::string() : DefaultExpression(column);
    if (!defaultExpression.empty()) text += " DEFAULT " + defaultExpression;
    return text;
}

// Drops the default constraint bound to a column, if there is one. Its name
// comes from the catalogue, so the dynamic statement quotes it with QUOTENAME
// rather than trusting it.
std::string DropDefaultConstraint(const std::string& table, const std::string& column,
                                  int& variable) {
    // The first call yields @defaultName0 and @dropDefault0, the next @defaultName1 and
    // @dropDefault1. T-SQL refuses to declare a variable twice in one batch, so distinct numbers
    // let several commands share a batch.
    const auto n = std::to_string(variable++);
    const auto name = "@defaultName" + n;
    const auto statement = "@dropDefault" + n;
    // The table arrives already quoted and is then made a literal, as OBJECT_ID parses its
    // argument as an identifier. COLUMNPROPERTY below takes the bare column name instead.
    const auto object = "OBJECT_ID(" + Text(table) + ")";
    // The SELECT leaves the name variable null when no default is bound, and the IF then skips the
    // drop. The statement is built as a string because ALTER TABLE does not accept a variable as a
    // constraint name. For [Orders] the string starts with ALTER TABLE [Orders] DROP CONSTRAINT,
    // followed by the quoted name and a semicolon.
    return "DECLARE " + name + " sysname, " + statement + " nvarchar(max);\n" + "SELECT " + name +
           " = [d].[name]\nFROM [sys].[default_constraints] AS [d]\n" +
           "WHERE [d].[parent_object_id] = " + object +
           "\n    AND [d].[parent_column_id] = COLUMNPROPERTY(" + object + ", " + Text(column) +
           ", 'ColumnId');\n" + "IF " + name + " IS NOT NULL\nBEGIN\n    SET " + statement + " = " +
           Text("ALTER TABLE " + table + " DROP CONSTRAINT ") + " + QUOTENAME(" + name +
           ") + N';';\n    EXEC sp_executesql " + statement + ";\nEND;\n";
}

std::string Add(const AddColumnOperation& add) {
    RefuseComment(add.Column, "add column " + add.Name);
    return "ALTER TABLE " + TableName(add.Schema, add.Table) + " ADD " +
           AddedColumn(add.Name, add.Column) + ";";
}

// The lookup must come first in the same command: the server refuses to drop the column while its
// default constraint exists.
std::string Drop(const DropColumnOperation& drop, int& variable) {
    const auto table = TableName(drop.Schema, drop.Table);
    return DropDefaultConstraint(table, drop.Name, variable) + "ALTER TABLE " + table +
           " DROP COLUMN " + Quote(drop.Name) + ";";
}

std::string Rename(const RenameColumnOperation& rename) {
    // The old name is a quoted path, such as [Orders].[Total], which sp_rename parses. The new
    // name is passed bare, because sp_rename takes it literally and brackets would become part of
    // the name.
    return "EXEC sp_rename " +
           Text(TableName(rename.Schema, rename.Table) + "." + Quote(rename.Name)) + ", " +
           Text(rename.NewName) + ", 'COLUMN';";
}

// Throws before any text is built. The order of statements matters: default constraint off, nulls
// filled, column changed, new default bound.
std::string Alter(const AlterColumnOperation& alter, int& variable) {
    const auto what = "alter column " + alter.Name;
    const auto& column = alter.Column;
    if (column.ComputedColumnSql || alter.OldColumn.ComputedColumnSql) {
        throw MigrationError(what + ": computed columns cannot be altered");
    }
    if (column.IsRowVersion != alter.OldColumn.IsRowVersion) {
        throw MigrationError(what + ": a column cannot become or stop being a row version");
    }
    RefuseComment(column, what);
    const auto table = TableName(alter.Schema, alter.Table);
    const auto quoted = Quote(alter.Name);
    const auto defaultExpression = column.IsRowVersion ? std::string() : DefaultExpression(column);
    std::string text = DropDefaultConstraint(table, alter.Name, variable);
    // Changing a column to NOT NULL fails while any row holds null. Without a default there is no
    // value to fill in, so such rows make the ALTER COLUMN below fail.
    if (!column.IsNullable && !defaultExpression.empty()) {
        text += "UPDATE " + table + " SET " + quoted + " = " + defaultExpression + " WHERE " +
                quoted + " IS NULL;\n";
    }
    // ALTER COLUMN replaces the whole definition, so type and nullability are written even when
    // only one of them changes; a nullability left out would not simply keep its old value.
    text += "ALTER TABLE " + table + " ALTER COLUMN " + quoted + " " +
            OperationColumnType::StoreType(column) + CollationClause(column) +
            (column.IsNullable ? " NULL" : " NOT NULL") + ";";
    // The constraint gets no name here, so the server makes one up. That is why
    // DropDefaultConstraint has to look the name up in the catalogue.
    if (!defaultExpression.empty()) {
        text +=
            "\nALTER TABLE " + table + " ADD DEFAULT " + defaultExpression + " FOR " + quoted + ";";
    }
    return text;
}

std::string HistoryTable() {
    return Quote(History::Table);
}

}  // namespace

// Returns exactly one command per operation, in the same order. The model is not needed, since the
// server maintains row versions itself and there are no triggers to track.
std::vector<std::string> SqlServerMigrationSqlGenerator::Generate(
    const std::vector<MigrationOperation>& operations, const Modeling::Model&) const {
    std::vector<std::string> commands;
    // Lives outside the loop so that variable numbers stay distinct across the whole list.
    int variable = 0;
    for (const auto& operation : operations) {
        commands.push_back(std::visit(
            [&](const auto& op) -> std::string {
                using Op = std::decay_t<decltype(op)>;
                if constexpr (std::is_same_v<Op, AddColumnOperation>) return Add(op);
                if constexpr (std::is_same_v<Op, DropColumnOperation>) return Drop(op, variable);
                if constexpr (std::is_same_v<Op, RenameColumnOperation>) return Rename(op);
                if constexpr (std::is_same_v<Op, AlterColumnOperation>) return Alter(op, variable);
            },
            operation));
    }
    return commands;
}

// A timeout of -1 waits without limit. sp_getapplock reports failure through its return value and
// not as an error: 0 and 1 mean granted, negative values mean not granted, so the script has to
// raise the error itself. The lock belongs to the session and outlasts transactions.
std::string SqlServerMigrationSqlGenerator::AcquireLock() const {
    return "DECLARE @lockResult int;\nEXEC @lockResult = sp_getapplock @Resource "
           "= " +
           Text(History::LockResource) +
           ", @LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = "
           "-1;\n"
           "IF @lockResult < 0 THROW 50000, N'The schema migration lock was not "
           "granted.', 1;";
}

// Resource and owner must match those in AcquireLock, and the call must come from the same
// session, or the server finds no lock to release.
std::string SqlServerMigrationSqlGenerator::ReleaseLock() const {
    return "EXEC sp_releaseapplock @Resource = " + Text(History::LockResource) +
           ", @LockOwner = 'Session';";
}

// OBJECT_ID returns null when no such object exists, so running this again leaves an existing
// table untouched. The primary key on the migration id rejects a second row for the same
// migration.
std::string SqlServerMigrationSqlGenerator::CreateHistoryTableIfMissing() const {
    return "IF OBJECT_ID(" + Text(HistoryTable()) + ") IS NULL\nBEGIN\n    CREATE TABLE " +
           HistoryTable() + " (\n        " + Quote(History::MigrationIdColumn) + " nvarchar(" +
           std::to_string(History::MigrationIdLength) + ") NOT NULL,\n        " +
           Quote(History::ProductVersionColumn) + " nvarchar(" +
           std::to_string(History::ProductVersionLength) + ") NOT NULL,\n        CONSTRAINT " +
           Quote("PK_" + std::string(History::Table)) + " PRIMARY KEY (" +
           Quote(History::MigrationIdColumn) + ")\n    );\nEND;";
}

std::string SqlServerMigrationSqlGenerator::SelectAppliedMigrations() const {
    return "SELECT " + Quote(History::MigrationIdColumn) + " FROM " + HistoryTable() +
           " ORDER BY " + Quote(History::MigrationIdColumn) + ";";
}

// Both values become N'...' literals, because the method returns plain text with no parameters to
// bind.
std::string SqlServerMigrationSqlGenerator::InsertHistoryRow(
    std::string_view migrationId, std::string_view productVersion) const {
    return "INSERT INTO " + HistoryTable() + " (" + Quote(History::MigrationIdColumn) + ", " +
           Quote(History::ProductVersionColumn) + ")\nVALUES (" + Text(migrationId) + ", " +
           Text(productVersion) + ");";
}

std::string SqlServerMigrationSqlGenerator::DeleteHistoryRow(std::string_view migrationId) const {
    return "DELETE FROM " + HistoryTable() + "\nWHERE " + Quote(History::MigrationIdColumn) +
           " = " + Text(migrationId) + ";";
}

std::string SqlServerMigrationSqlGenerator::BeginTransaction() const {
    return "BEGIN TRANSACTION;";
}

std::string SqlServerMigrationSqlGenerator::CommitTransaction() const {
    return "COMMIT TRANSACTION;";
}

// Some errors make SQL Server roll the transaction back by itself, and a ROLLBACK with none open
// is an error of its own; the count guards against that.
std::string SqlServerMigrationSqlGenerator::RollbackTransaction() const {
    return "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION;";
}

// GO is a separator that client tools recognise on a line of its own, not a T-SQL statement. It
// ends the batch and with it the scope of declared variables, so each command must be complete in
// itself. An empty list gives an empty script.
std::string SqlServerMigrationSqlGenerator::JoinBatches(const std::vector<std::string>& commands) {
    std::string script;
    for (const auto& command : commands) {
        script += command;
        script += "\nGO\n\n";
    }
    return script;
}

}  // namespace Velmora::ServerModel::Migrations
