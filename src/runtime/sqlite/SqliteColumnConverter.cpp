/*
 * Keeps the converters' error paths out of line; both throw SQLITE_MISMATCH, one quoting the
 * number, as in "the stored value -1 is out of range for a DateTime member".
 */
#include <sqlite3.h>

#include <string>

#include "runtime/sqlite/SqliteColumnConverter.h"

namespace Velmora::Runtime::SqliteConversion {

void ThrowOutOfRange(std::int64_t value, std::string_view typeName) {
    throw SqliteException(SQLITE_MISMATCH, "the stored value " + std::to_string(value) +
                                               " is out of range for a " + std::string(typeName) +
                                               " member");
}

void ThrowUnexpectedNull() {
    throw SqliteException(SQLITE_MISMATCH, "found NULL where a value is required");
}

}  // namespace Velmora::Runtime::SqliteConversion
