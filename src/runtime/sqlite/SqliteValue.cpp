/*
 * Hands out a stored value only under a type it fits. Each accessor checks the current type first
 * and leaves any mismatch to one shared helper, whose exception names both types. AsReal alone
 * converts, taking an integer too; NULL never turns into zero or an empty string. The text and
 * blob accessors return references into the value, valid only while it lives unchanged.
 */
#include "runtime/sqlite/SqliteValue.h"

#include <sqlite3.h>

#include "runtime/sqlite/SqliteException.h"

namespace Velmora::Runtime {

namespace {

[[noreturn]] void ThrowMismatch(SqliteValue::Type expected, SqliteValue::Type actual) {
    throw SqliteException(SQLITE_MISMATCH, "expected a value of type " +
                                               std::string(SqliteValue::TypeName(expected)) +
                                               ", found " +
                                               std::string(SqliteValue::TypeName(actual)));
}

}  // namespace

std::int64_t SqliteValue::AsInteger() const {
    if (GetType() != Type::Integer) ThrowMismatch(Type::Integer, GetType());
    return std::get<std::int64_t>(storage_);
}

double SqliteValue::AsReal() const {
    // Integers beyond 2^53 in magnitude may lose their lowest digits here, since a double holds 53
    // significant bits.
    if (GetType() == Type::Integer) return static_cast<double>(std::get<std::int64_t>(storage_));
    if (GetType() != Type::Real) ThrowMismatch(Type::Real, GetType());
    return std::get<double>(storage_);
}

const std::string& SqliteValue::AsText() const {
    if (GetType() != Type::Text) ThrowMismatch(Type::Text, GetType());
    return std::get<std::string>(storage_);
}

const SqliteBlob& SqliteValue::AsBlob() const {
    if (GetType() != Type::Blob) ThrowMismatch(Type::Blob, GetType());
    return std::get<SqliteBlob>(storage_);
}

std::string_view SqliteValue::TypeName(Type type) noexcept {
    switch (type) {
        case Type::Null:
            return "NULL";
        case Type::Integer:
            return "INTEGER";
        case Type::Real:
            return "REAL";
        case Type::Text:
            return "TEXT";
        case Type::Blob:
            return "BLOB";
    }
    return "?";
}

}  // namespace Velmora::Runtime
