/*
 * Turns a model into SQL Server DDL text without running it. GenerateSchema and GenerateTable
 * collect whole statements from CreateTable, CreateIndex and AddForeignKey in an order the server
 * can execute, and JoinBatches then closes each with its own GO. Names pass through Quote and
 * constant defaults through Literal, while configured SQL fragments are written as they stand. No
 * state is kept between calls, and a ModelError leaves the caller with no partial script.
 */
#include "server-model/sql/SqlServerSchemaGenerator.h"

#include <variant>
#include <vector>

#include "server-model/modeling/DefaultNames.h"
#include "server-model/modeling/ModelError.h"
#include "server-model/sql/SqlServerTypeMapper.h"

namespace Velmora::ServerModel::Sql {
namespace {

using namespace Modeling;

// Keeps the order of the given properties, which decides the column order of a key and the pairing
// of a foreign key. The emptiness test can serve as separator logic because Quote returns at least
// "[]".
std::string ColumnList(const EntityType& entity, const std::vector<std::string>& properties) {
    std::string list;
    for (const auto& name : properties) {
        if (!list.empty()) list += ", ";
        list += SqlServerSchemaGenerator::Quote(entity.GetProperty(name).ColumnName);
    }
    return list;
}

// Returns the clause with its own leading space, or nothing, so the caller can append it
// unconditionally. A SQL expression wins over a constant when both are set, and a constraint name
// without a default is ignored.
std::string DefaultClause(const Property& property) {
    if (property.IsRowVersion) return "";
    std::string expression;
    if (property.DefaultValueSql) {
        expression = "(" + property.DefaultValueSql->ToString() + ")";
    } else if (property.DefaultValue) {
        expression = SqlServerSchemaGenerator::Literal(*property.DefaultValue, property.Kind);
    } else {
        return "";
    }
    std::string clause;
    if (property.DefaultConstraintName) {
        clause += " CONSTRAINT " + SqlServerSchemaGenerator::Quote(*property.DefaultConstraintName);
    }
    return clause + " DEFAULT " + expression;
}

// Client set-null takes no action in the database: only the data layer clears optional keys.
std::string_view DeleteAction(const ForeignKey& foreignKey) {
    // An unset behaviour is refused here; otherwise the dereference below would read an empty
    // optional.
    if (!foreignKey.OnDelete) throw ModelError("a foreign key of a model that was not built");
    return *foreignKey.OnDelete == DeleteBehavior::Cascade ? "CASCADE" : "NO ACTION";
}

// GO must stand on a line of its own, since client tools, not the server, interpret it. An empty
// list gives an empty script.
std::string JoinBatches(const std::vector<std::string>& statements) {
    std::string script;
    for (const auto& statement : statements) {
        script += statement;
        script += "\n";
        script += SqlServerSchemaGenerator::kBatchSeparator;
        script += "\n\n";
    }
    return script;
}

// Two digits per byte, high half first: the bytes 10 and 255 give 0x0AFF. No bytes give 0x, an
// empty binary constant in T-SQL.
std::string Hex(const ByteArray& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0f];
    }
    return text;
}

}  // namespace

// Doubles each closing bracket so that it cannot end the identifier early: a]b becomes [a]]b]. An
// opening bracket needs no escape.
std::string SqlServerSchemaGenerator::Quote(std::string_view identifier) {
    std::string quoted = "[";
    for (char c : identifier) {
        if (c == '\0') throw ModelError("an identifier holds a NUL character");
        quoted += c;
        if (c == ']') quoted += ']';
    }
    return quoted + "]";
}

std::string SqlServerSchemaGenerator::Literal(const ConstantValue& value, ValueKind kind) {
    // Checked first because the branches below go by the type the variant holds and use the kind
    // only to pick an integer's cast.
    if (!FitsKind(value, kind)) throw ModelError("a constant that does not suit its column");
    if (const auto* flag = std::get_if<bool>(&value)) {
        return *flag ? "CAST(1 AS bit)" : "CAST(0 AS bit)";
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        // A bare small integer is an int in T-SQL, so the other widths are cast: 5 becomes CAST(5
        // AS bigint) for Int64 and stays 5 for Int32.
        if (kind == ValueKind::Int64) return "CAST(" + std::to_string(*number) + " AS bigint)";
        if (kind == ValueKind::Byte) return "CAST(" + std::to_string(*number) + " AS tinyint)";
        return std::to_string(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        // The N prefix keeps the text Unicode, and quotes are doubled: O'Neil becomes N'O''Neil'.
        std::string literal = "N'";
        for (char c : *text) {
            if (c == '\0') throw ModelError("a text constant holds a NUL character");
            literal += c;
            if (c == '\'') literal += '\'';
        }
        return literal + "'";
    }
    if (const auto* decimal = std::get_if<Decimal>(&value)) return decimal->ToString();
    if (const auto* guid = std::get_if<Guid>(&value)) return "'" + guid->ToString() + "'";
    if (const auto* dateTime = std::get_if<DateTime>(&value)) return "'" + IsoText(*dateTime) + "'";
    if (const auto* offset = std::get_if<DateTimeOffset>(&value))
        return "'" + IsoText(*offset) + "'";
    // The last alternative expected; std::get throws if the variant holds yet another type.
    return Hex(std::get<ByteArray>(value));
}

std::string SqlServerSchemaGenerator::ColumnDefinition(const EntityType& entity,
                                                       const Property& property) {
    std::string column =
        Quote(property.ColumnName) + " " + SqlServerTypeMapper::StoreType(entity, property);
    // Seed 1 and increment 1 on a required int column Id give [Id] int IDENTITY(1, 1) NOT NULL.
    if (property.Identity) {
        column += " IDENTITY(" + std::to_string(property.Identity->Seed) + ", " +
                  std::to_string(property.Identity->Increment) + ")";
    }
    column += property.IsNullable ? " NULL" : " NOT NULL";
    return column + DefaultClause(property);
}

// The entity must have a primary key, which is dereferenced unchecked. Its constraint always
// follows the columns, so every column line can end with a comma.
std::string SqlServerSchemaGenerator::CreateTable(const EntityType& entity) {
    std::string statement = "CREATE TABLE " + Quote(entity.TableName) + " (\n";
    for (const auto& property : entity.Properties) {
        statement += "    " + ColumnDefinition(entity, property) + ",\n";
    }
    statement += "    CONSTRAINT " + Quote(DefaultNames::KeyName(entity)) + " PRIMARY KEY (" +
                 ColumnList(entity, entity.PrimaryKey->Properties) + ")\n);";
    return statement;
}

std::string SqlServerSchemaGenerator::CreateIndex(const EntityType& entity, const Index& index) {
    std::string columns;
    for (std::size_t i = 0; i < index.Properties.size(); ++i) {
        if (i > 0) columns += ", ";
        columns += Quote(entity.GetProperty(index.Properties[i]).ColumnName);
        // Direction is asked by position in the index, not by property: A and B with only position
        // 1 descending give [A], [B] DESC.
        if (index.IsDescending(i)) columns += " DESC";
    }
    std::string statement = std::string("CREATE ") + (index.IsUnique ? "UNIQUE " : "") + "INDEX " +
                            Quote(DefaultNames::IndexName(entity, index)) + " ON " +
                            Quote(entity.TableName) + " (" + columns + ")";
    if (index.Filter) statement += " WHERE " + index.Filter->ToString();
    return statement + ";";
}

std::string SqlServerSchemaGenerator::AddForeignKey(const Model& model, const EntityType& dependent,
                                                    const ForeignKey& foreignKey) {
    // Both column lists pair up by position, so Properties and PrincipalKey must run in the same
    // order.
    const auto& principal = model.GetEntity(foreignKey.PrincipalEntity);
    return "ALTER TABLE " + Quote(dependent.TableName) + " ADD CONSTRAINT " +
           Quote(DefaultNames::ForeignKeyName(model, dependent, foreignKey)) + " FOREIGN KEY (" +
           ColumnList(dependent, foreignKey.Properties) + ") REFERENCES " +
           Quote(principal.TableName) + " (" + ColumnList(principal, foreignKey.PrincipalKey) +
           ") ON DELETE " + std::string(DeleteAction(foreignKey)) + ";";
}

std::string SqlServerSchemaGenerator::GenerateSchema(const Model& model) {
    std::vector<std::string> statements;
    for (const auto& entity : model.EntityTypes) statements.push_back(CreateTable(entity));
    for (const auto& entity : model.EntityTypes) {
        for (const auto& index : entity.Indexes) statements.push_back(CreateIndex(entity, index));
    }
    for (const auto& entity : model.EntityTypes) {
        for (const auto& foreignKey : entity.ForeignKeys) {
            statements.push_back(AddForeignKey(model, entity, foreignKey));
        }
    }
    return JoinBatches(statements);
}

// Foreign keys to other tables are included, so those tables must already exist when the script
// runs; a key to the same table works because CREATE TABLE comes first.
std::string SqlServerSchemaGenerator::GenerateTable(const Model& model,
                                                    std::string_view entityName) {
    const auto& entity = model.GetEntity(entityName);
    std::vector<std::string> statements{CreateTable(entity)};
    for (const auto& index : entity.Indexes) statements.push_back(CreateIndex(entity, index));
    for (const auto& foreignKey : entity.ForeignKeys) {
        statements.push_back(AddForeignKey(model, entity, foreignKey));
    }
    return JoinBatches(statements);
}

}  // namespace Velmora::ServerModel::Sql
