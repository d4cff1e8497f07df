#pragma once

#include <string_view>

namespace Velmora::ServerModel::Modeling {

// The value type of a property, independent of any database's column types.
enum class ValueKind {
    Int32,
    Int64,
    Byte,
    Bool,
    Decimal,
    Guid,
    String,
    DateTime,
    DateTimeOffset,
    Bytes,
};

std::string_view ValueKindName(ValueKind kind);

// True for the kinds whose values a key can take from an identity column.
bool IsIntegerKind(ValueKind kind);

}  // namespace Velmora::ServerModel::Modeling
