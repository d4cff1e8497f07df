/*
 * Builds PostgreSQL DDL as plain strings and executes nothing. GenerateSchema drives the work: it
 * walks the model's entities once per kind of statement and calls the builder for that kind, and
 * GenerateScript joins the results. The builders share the helpers for quoting, column lists and
 * literals, and a column's type takes two steps, from property to SQL Server store type and from
 * there to PostgreSQL. The model must already be built, since the delete behaviour of its foreign
 * keys is read as settled.
 */
#include "server-model/sql/PostgresSchemaGenerator.h"

#include <cstdint>
#include <cstdio>
#include <variant>

#include "server-model/modeling/DefaultNames.h"
#include "server-model/modeling/ModelError.h"
#include "server-model/sql/PostgresFragmentTranslator.h"
#include "server-model/sql/PostgresTypeMapper.h"
#include "server-model/sql/SqlServerTypeMapper.h"

namespace Velmora::ServerModel::Sql {
namespace {

using namespace Modeling;

// Doubles each inner quote, so a"b becomes "a""b" and cannot end the identifier early. It does not
// look at the length; Quote and QuoteObjectName settle that before they call it.
std::string QuoteRaw(std::string_view identifier) {
    std::string quoted = "\"";
    for (char c : identifier) {
        if (c == '\0') throw ModelError("an identifier holds a NUL character");
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// Takes property names and writes column names, which may differ. The order is kept, because a
// composite foreign key pairs its columns with the principal's by position.
std::string ColumnList(const EntityType& entity, const std::vector<std::string>& properties) {
    std::string list;
    for (const auto& name : properties) {
        if (!list.empty()) list += ", ";
        list += PostgresSchemaGenerator::Quote(entity.GetProperty(name).ColumnName);
    }
    return list;
}

// 32-bit FNV-1a. The loop reads unsigned char so that bytes above 127 are not sign-extended, and
// the multiplication wraps by design. The result ends up in shortened object names, so a changed
// hash would stop DropRowVersionTrigger from finding triggers created under the old names.
std::uint32_t Fnv1a(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Inner quotes are doubled: it's becomes 'it''s'. Backslashes pass through unchanged, which relies
// on standard_conforming_strings being on, PostgreSQL's default.
std::string QuotedText(std::string_view text) {
    std::string literal = "'";
    for (char c : text) {
        if (c == '\0') throw ModelError("a text constant holds a NUL character");
        literal += c;
        if (c == '\'') literal += '\'';
    }
    return literal + "'";
}

// Needs ISO text with a ten-character date, so that index 10 is the T between date and time.
std::string SpaceSeparated(std::string iso) {
    iso[10] = ' ';  // "0001-01-01T00:00:00" -> "0001-01-01 00:00:00"
    return iso;
}

// Writes two digits per byte, high half first, so the byte 10 gives "0a"; bytea input needs an
// even number of digits.
std::string Hex(const ByteArray& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0f];
    }
    return text;
}

// Creating and dropping both take the name from here, so they agree. In a long name the ending is
// cut off, but the hash covers the full text, which keeps function, trigger and columns apart.
std::string TriggerFunctionName(const EntityType& entity, const Property& property) {
    return PostgresSchemaGenerator::QuoteObjectName(entity.TableName + "_" + property.ColumnName +
                                                    "_NextRowVersion");
}

std::string TriggerName(const EntityType& entity, const Property& property) {
    return PostgresSchemaGenerator::QuoteObjectName(entity.TableName + "_" + property.ColumnName +
                                                    "_RowVersion");
}

PostgresColumnType ColumnType(const EntityType& entity, const Property& property) {
    return PostgresTypeMapper::Map(SqlServerTypeMapper::StoreType(entity, property));
}

}  // namespace

// The length is measured on the bare name, as the surrounding and doubled quotes do not count
// towards PostgreSQL's limit.
std::string PostgresSchemaGenerator::Quote(std::string_view identifier) {
    if (identifier.size() > kMaxIdentifierBytes) {
        throw ModelError("the name '" + std::string(identifier) +
                         "' is longer than PostgreSQL allows");
    }
    return QuoteRaw(identifier);
}

std::string PostgresSchemaGenerator::QuoteObjectName(std::string_view name) {
    if (name.size() <= kMaxIdentifierBytes) return QuoteRaw(name);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%08x", Fnv1a(name));
    // The suffix is an underscore and eight hex digits, nine bytes: a 70-byte name keeps its first
    // 54 bytes and comes out at exactly 63.
    return QuoteRaw(std::string(name.substr(0, kMaxIdentifierBytes - 9)) + suffix);
}

std::string PostgresSchemaGenerator::Literal(const ConstantValue& value, ValueKind kind) {
    if (!FitsKind(value, kind)) throw ModelError("a constant that does not suit its column");
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "TRUE" : "FALSE";
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&value)) return QuotedText(*text);
    if (const auto* decimal = std::get_if<Decimal>(&value)) return decimal->ToString();
    if (const auto* guid = std::get_if<Guid>(&value)) return "UUID '" + guid->ToString() + "'";
    if (const auto* dateTime = std::get_if<DateTime>(&value)) {
        return "TIMESTAMP '" + SpaceSeparated(IsoText(*dateTime)) + "'";
    }
    if (const auto* offset = std::get_if<DateTimeOffset>(&value)) {
        return "TIMESTAMPTZ '" + SpaceSeparated(IsoText(*offset)) + "'";
    }
    // ByteArray is what remains after the tests above. A new alternative in ConstantValue needs
    // its own branch before this line, or std::get throws std::bad_variant_access.
    return "'\\x" + Hex(std::get<ByteArray>(value)) + "'::bytea";
}

std::string PostgresSchemaGenerator::ColumnDefinition(const EntityType& entity,
                                                      const Property& property) {
    const auto type = ColumnType(entity, property);
    std::string column = Quote(property.ColumnName) + " " + type.Type;
    // GENERATED ALWAYS refuses explicit values in a plain INSERT, much as a SQL Server identity
    // column does.
    if (property.Identity) {
        column += " GENERATED ALWAYS AS IDENTITY (START WITH " +
                  std::to_string(property.Identity->Seed) + " INCREMENT BY " +
                  std::to_string(property.Identity->Increment) + ")";
    }
    column += property.IsNullable ? " NULL" : " NOT NULL";
    // An SQL expression wins over a constant when a property has both, since a column can have one
    // DEFAULT only.
    if (property.DefaultValueSql) {
        column += " DEFAULT " + PostgresFragmentTranslator::DefaultSql(*property.DefaultValueSql);
    } else if (property.DefaultValue) {
        column += " DEFAULT " + Literal(*property.DefaultValue, property.Kind);
    }
    // smallint reaches from -32768 to 32767, so the check restores the range of tinyint. A NULL
    // still passes, because a CHECK fails on false only.
    if (type.IsByte) {
        column += " CHECK (" + Quote(property.ColumnName) + " BETWEEN 0 AND 255)";
    }
    return column;
}

// The entity must have a primary key. Its constraint closes the list, which is why each column
// line can end in a comma.
std::string PostgresSchemaGenerator::CreateTable(const EntityType& entity) {
    std::string statement = "CREATE TABLE " + Quote(entity.TableName) + " (\n";
    for (const auto& property : entity.Properties) {
        statement += "    " + ColumnDefinition(entity, property) + ",\n";
    }
    return statement + "    CONSTRAINT " + QuoteObjectName(DefaultNames::KeyName(entity)) +
           " PRIMARY KEY (" + ColumnList(entity, entity.PrimaryKey->Properties) + ")\n)";
}

std::string PostgresSchemaGenerator::CreateIndex(const EntityType& entity, const Index& index) {
    std::string columns;
    for (std::size_t i = 0; i < index.Properties.size(); ++i) {
        if (i > 0) columns += ", ";
        columns += Quote(entity.GetProperty(index.Properties[i]).ColumnName);
        // The direction belongs to the position in the index: columns A and B with only the second
        // descending give ("A", "B" DESC).
        if (index.IsDescending(i)) columns += " DESC";
    }
    std::string statement = std::string("CREATE ") + (index.IsUnique ? "UNIQUE " : "") + "INDEX " +
                            QuoteObjectName(DefaultNames::IndexName(entity, index)) + " ON " +
                            Quote(entity.TableName) + " (" + columns + ")";
    // This makes a partial index: if it is unique, only rows that match the filter are held to
    // uniqueness.
    if (index.Filter) statement += " WHERE " + PostgresFragmentTranslator::Filter(*index.Filter);
    return statement;
}

std::string PostgresSchemaGenerator::AddForeignKey(const Model& model, const EntityType& dependent,
                                                   const ForeignKey& foreignKey) {
    if (!foreignKey.OnDelete) throw ModelError("a foreign key of a model that was not built");
    const auto& principal = model.GetEntity(foreignKey.PrincipalEntity);
    // Client set-null takes no action in the database: only the data layer clears optional keys.
    const bool cascade = *foreignKey.OnDelete == DeleteBehavior::Cascade;
    return "ALTER TABLE " + Quote(dependent.TableName) + " ADD CONSTRAINT " +
           QuoteObjectName(DefaultNames::ForeignKeyName(model, dependent, foreignKey)) +
           " FOREIGN KEY (" + ColumnList(dependent, foreignKey.Properties) + ") REFERENCES " +
           Quote(principal.TableName) + " (" + ColumnList(principal, foreignKey.PrincipalKey) +
           ") ON DELETE " + (cascade ? "CASCADE" : "NO ACTION");
}

// The order matters: the function draws on the sequence and the trigger calls the function.
// Row-version columns share the sequence, hence IF NOT EXISTS, while the function and trigger
// belong to one column. The sequence name is quoted twice, as an identifier and then as text,
// because nextval would otherwise fold it to lower case. int8send turns 1 into \x0000000000000001,
// so comparing the bytes follows the order of the numbers.
std::vector<std::string> PostgresSchemaGenerator::CreateRowVersionTrigger(
    const EntityType& entity, const Property& property) {
    const auto sequence = QuoteRaw(kRowVersionSequence);
    const auto function = TriggerFunctionName(entity, property);
    return {
        "CREATE SEQUENCE IF NOT EXISTS " + sequence,
        "CREATE FUNCTION " + function +
            "() RETURNS trigger LANGUAGE plpgsql AS $$\nBEGIN\n    NEW." +
            Quote(property.ColumnName) + " := int8send(nextval(" + QuotedText(sequence) +
            "));\n    RETURN NEW;\nEND\n$$",
        "CREATE TRIGGER " + TriggerName(entity, property) + " BEFORE INSERT OR UPDATE ON " +
            Quote(entity.TableName) + " FOR EACH ROW EXECUTE FUNCTION " + function + "()",
    };
}

// The trigger goes first, as PostgreSQL will not drop a function that a trigger still depends on.
// The sequence stays, because other row-version columns may draw on it.
std::vector<std::string> PostgresSchemaGenerator::DropRowVersionTrigger(const EntityType& entity,
                                                                        const Property& property) {
    return {
        "DROP TRIGGER IF EXISTS " + TriggerName(entity, property) + " ON " +
            Quote(entity.TableName),
        "DROP FUNCTION IF EXISTS " + TriggerFunctionName(entity, property) + "()",
    };
}

std::vector<std::string> PostgresSchemaGenerator::GenerateSchema(const Model& model) {
    std::vector<std::string> statements;
    for (const auto& entity : model.EntityTypes) statements.push_back(CreateTable(entity));
    for (const auto& entity : model.EntityTypes) {
        for (const auto& property : entity.Properties) {
            if (!property.IsRowVersion) continue;
            for (auto& statement : CreateRowVersionTrigger(entity, property)) {
                statements.push_back(std::move(statement));
            }
        }
    }
    for (const auto& entity : model.EntityTypes) {
        for (const auto& index : entity.Indexes) statements.push_back(CreateIndex(entity, index));
    }
    // With all tables in place, a key may point to a later table, to its own table or round a
    // cycle. PostgreSQL also requires the referenced columns to be unique, so unique indexes have
    // to exist by now.
    for (const auto& entity : model.EntityTypes) {
        for (const auto& foreignKey : entity.ForeignKeys) {
            statements.push_back(AddForeignKey(model, entity, foreignKey));
        }
    }
    return statements;
}

// The builders return statements without a final semicolon, so it is added here. Trigger functions
// hold semicolons inside their $$ body, so the script cannot be split at every semicolon. An empty
// model gives an empty script.
std::string PostgresSchemaGenerator::GenerateScript(const Model& model) {
    std::string script;
    for (const auto& statement : GenerateSchema(model)) script += statement + ";\n\n";
    return script;
}

}  // namespace Velmora::ServerModel::Sql
