/*
 * Gives each value kind a fixed lower-case name, used for instance in the error for an unsuitable
 * default, and tells which kinds are integers.
 */
#include "server-model/modeling/ValueKind.h"

namespace Velmora::ServerModel::Modeling {

std::string_view ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int32:
            return "int32";
        case ValueKind::Int64:
            return "int64";
        case ValueKind::Byte:
            return "byte";
        case ValueKind::Bool:
            return "bool";
        case ValueKind::Decimal:
            return "decimal";
        case ValueKind::Guid:
            return "guid";
        case ValueKind::String:
            return "string";
        case ValueKind::DateTime:
            return "datetime";
        case ValueKind::DateTimeOffset:
            return "datetimeoffset";
        case ValueKind::Bytes:
            return "bytes";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new kind lacks a name.
    return "unknown";
}

// UseIdentityColumn relies on this check; Decimal does not count as an integer.
bool IsIntegerKind(ValueKind kind) {
    return kind == ValueKind::Int32 || kind == ValueKind::Int64 || kind == ValueKind::Byte;
}

}  // namespace Velmora::ServerModel::Modeling
