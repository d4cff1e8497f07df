/*
 * Turns a column's stated facts into the text of a SQL Server type. An explicit column type wins
 * over everything else; otherwise the value kind picks the type, and the helpers add a length or a
 * precision. The text also serves as the input of the PostgreSQL type mapping, so its spelling
 * matters to both generators.
 */
#include "server-model/migrations/OperationColumnType.h"

#include "server-model/migrations/MigrationError.h"

namespace Velmora::ServerModel::Migrations {
namespace {

using Modeling::ValueKind;

// A length of 50 on nvarchar gives "nvarchar(50)" and no length gives "nvarchar(max)"; zero and
// negative lengths throw.
std::string Sized(const std::string& type, const ColumnDefinition& column, bool fixed) {
    if (column.MaxLength) {
        if (*column.MaxLength <= 0) throw MigrationError("a column length must be positive");
        return type + "(" + std::to_string(*column.MaxLength) + ")";
    }
    // SQL Server has no char(max), nchar(max) or binary(max), so a fixed-length column cannot fall
    // back to max.
    if (fixed) throw MigrationError("a fixed-length column needs a length");
    return type + "(max)";
}

// Without a precision the type stays bare and the server's own default applies.
std::string WithPrecision(const std::string& type, const ColumnDefinition& column) {
    return column.Precision ? type + "(" + std::to_string(*column.Precision) + ")" : type;
}

}  // namespace

std::string OperationColumnType::StoreType(const ColumnDefinition& column) {
    if (column.ColumnType) return column.ColumnType->ToString();
    const bool fixed = column.IsFixedLength.value_or(false);
    switch (column.Kind) {
        case ValueKind::Int32:
            return "int";
        case ValueKind::Int64:
            return "bigint";
        case ValueKind::Byte:
            return "tinyint";
        case ValueKind::Bool:
            return "bit";
        case ValueKind::Guid:
            return "uniqueidentifier";
        case ValueKind::DateTime:
            return WithPrecision("datetime2", column);
        case ValueKind::DateTimeOffset:
            return WithPrecision("datetimeoffset", column);
        case ValueKind::Decimal:
            // With neither value stated this gives "decimal(18, 2)"; a bare decimal would have
            // scale 0 in SQL Server and round fractions away.
            return "decimal(" + std::to_string(column.Precision.value_or(18)) + ", " +
                   std::to_string(column.Scale.value_or(2)) + ")";
        case ValueKind::String: {
            const bool unicode = column.IsUnicode.value_or(true);
            const std::string type =
                fixed ? (unicode ? "nchar" : "char") : (unicode ? "nvarchar" : "varchar");
            return Sized(type, column, fixed);
        }
        case ValueKind::Bytes:
            if (column.IsRowVersion) return "rowversion";
            return Sized(fixed ? "binary" : "varbinary", column, fixed);
    }
    // Reached only by a kind that no case above names.
    throw MigrationError("a column of a value type without a SQL Server type");
}

}  // namespace Velmora::ServerModel::Migrations
