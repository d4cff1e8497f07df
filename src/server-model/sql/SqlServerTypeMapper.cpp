/*
 * Chooses the column type text that SqlServerSchemaGenerator puts into a column definition. A
 * configured type wins outright; otherwise the value kind decides, and text and binary columns
 * also depend on length and on whether the column takes part in a key or index.
 */
#include "server-model/sql/SqlServerTypeMapper.h"

#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Sql {
namespace {

using Modeling::ModelError;
using Modeling::ValueKind;

constexpr int kLongestUnicodeLength = 4000;
constexpr int kLongestBinaryLength = 8000;
// 450 nvarchar characters at two bytes each fill 900 bytes, the same budget as the binary limit
// below.
constexpr int kIndexedTextLength = 450;
constexpr int kIndexedBinaryLength = 900;

// SQL Server accepts no (max) column as an index key, so these columns need a bounded default.
// Counting foreign keys gives them the same default length as the key they point to.
bool IsIndexed(const Modeling::EntityType& entity, const Modeling::Property& property) {
    return entity.IsKeyProperty(property.Name) || entity.IsIndexed(property.Name) ||
           entity.IsForeignKeyProperty(property.Name);
}

// A set length is used even on an indexed column: nvarchar with 200 gives nvarchar(200), while
// 4001 throws. Without one, the result is nvarchar(450) if indexed and nvarchar(max) if not.
std::string Sized(const std::string& type, const Modeling::Property& property, int longest,
                  int indexed, bool isIndexed) {
    if (property.MaxLength) {
        if (*property.MaxLength > longest) {
            throw ModelError(property.Name + ": " + type + " holds at most " +
                             std::to_string(longest) + "; leave the length open for unlimited");
        }
        return type + "(" + std::to_string(*property.MaxLength) + ")";
    }
    return type + (isIndexed ? "(" + std::to_string(indexed) + ")" : "(max)");
}

}  // namespace

std::string SqlServerTypeMapper::StoreType(const Modeling::EntityType& entity,
                                           const Modeling::Property& property) {
    if (property.ColumnType) return property.ColumnType->ToString();
    switch (property.Kind) {
        case ValueKind::Int32:
            return "int";
        case ValueKind::Int64:
            return "bigint";
        case ValueKind::Byte:
            return "tinyint";
        case ValueKind::Bool:
            return "bit";
        case ValueKind::Decimal:
            // Precision and scale fall back separately, so precision 10 alone gives decimal(10,
            // 2).
            return "decimal(" + std::to_string(property.Precision.value_or(18)) + ", " +
                   std::to_string(property.Scale.value_or(2)) + ")";
        case ValueKind::Guid:
            return "uniqueidentifier";
        case ValueKind::DateTime:
            return "datetime2";
        case ValueKind::DateTimeOffset:
            return "datetimeoffset";
        case ValueKind::String:
            return Sized("nvarchar", property, kLongestUnicodeLength, kIndexedTextLength,
                         IsIndexed(entity, property));
        case ValueKind::Bytes:
            // Tested before sizing, so a row version ignores any length; the flag matters only for
            // the Bytes kind.
            if (property.IsRowVersion) return "rowversion";
            return Sized("varbinary", property, kLongestBinaryLength, kIndexedBinaryLength,
                         IsIndexed(entity, property));
    }
    throw ModelError(property.Name + ": no SQL Server type for its kind");
}

}  // namespace Velmora::ServerModel::Sql
