#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server-model/modeling/Model.h"

namespace Velmora::ServerModel::Sql {

// Writes the PostgreSQL statements that create a model's schema, so that tests can run the
// schema for real: tables (SQL Server types mapped through PostgresTypeMapper, defaults through
// PostgresFragmentTranslator), row-version triggers, indexes, then foreign keys after all tables.
// Identifiers are always quoted. Table and column names longer than PostgreSQL's 63 bytes are
// refused; longer index and constraint names are shortened with a hash suffix so that they stay
// distinct instead of being cut silently.
class PostgresSchemaGenerator {
public:
    static std::vector<std::string> GenerateSchema(const Modeling::Model& model);
    // All statements as one script, separated by blank lines.
    static std::string GenerateScript(const Modeling::Model& model);

    static std::string CreateTable(const Modeling::EntityType& entity);
    static std::string CreateIndex(const Modeling::EntityType& entity,
                                   const Modeling::Index& index);
    static std::string AddForeignKey(const Modeling::Model& model,
                                     const Modeling::EntityType& dependent,
                                     const Modeling::ForeignKey& foreignKey);
    static std::string ColumnDefinition(const Modeling::EntityType& entity,
                                        const Modeling::Property& property);

    // SQL Server renews a row version on every insert and update; here a BEFORE trigger sets the
    // column to the next value of one database-wide sequence, as 8 big-endian bytes.
    static std::vector<std::string> CreateRowVersionTrigger(const Modeling::EntityType& entity,
                                                            const Modeling::Property& property);
    static std::vector<std::string> DropRowVersionTrigger(const Modeling::EntityType& entity,
                                                          const Modeling::Property& property);

    // A table or column name (ModelError when longer than 63 bytes).
    static std::string Quote(std::string_view identifier);
    // An index or constraint name, shortened deterministically when longer than 63 bytes.
    static std::string QuoteObjectName(std::string_view name);
    static std::string Literal(const Modeling::ConstantValue& value, Modeling::ValueKind kind);

    static constexpr std::size_t kMaxIdentifierBytes = 63;
    static constexpr std::string_view kRowVersionSequence = "RowVersionSequence";
};

}  // namespace Velmora::ServerModel::Sql
