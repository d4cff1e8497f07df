#pragma once

#include <string>
#include <string_view>

#include "server-model/modeling/Model.h"

namespace Velmora::ServerModel::Sql {

// Writes the SQL Server (T-SQL) script that creates a model's schema: every table with its key
// and column defaults, then the indexes, then the foreign keys (added after all tables, since the
// model's relationships may form a cycle). Statements end with ';' and batches are separated by
// GO. Identifiers are always quoted; SQL texts come only from the model's SqlFragments.
class SqlServerSchemaGenerator {
public:
    static std::string GenerateSchema(const Modeling::Model& model);
    // One table with its own indexes and foreign keys.
    static std::string GenerateTable(const Modeling::Model& model, std::string_view entityName);

    static std::string CreateTable(const Modeling::EntityType& entity);
    static std::string CreateIndex(const Modeling::EntityType& entity,
                                   const Modeling::Index& index);
    static std::string AddForeignKey(const Modeling::Model& model,
                                     const Modeling::EntityType& dependent,
                                     const Modeling::ForeignKey& foreignKey);
    // "[Name] type NOT NULL ...": a column as CREATE TABLE and ADD write it. A row version never
    // gets a default: SQL Server refuses one and numbers existing rows itself.
    static std::string ColumnDefinition(const Modeling::EntityType& entity,
                                        const Modeling::Property& property);

    static std::string Quote(std::string_view identifier);
    // A constant as a typed T-SQL literal: CAST(0 AS bit), N'text', '0001-01-01T00:00:00.0000000'.
    static std::string Literal(const Modeling::ConstantValue& value, Modeling::ValueKind kind);

    static constexpr std::string_view kBatchSeparator = "GO";
};

}  // namespace Velmora::ServerModel::Sql
