/*
 * Passes the message to std::runtime_error and keeps the result code beside it.
 */
#include "runtime/sqlite/SqliteException.h"

namespace Velmora::Runtime {

SqliteException::SqliteException(int resultCode, const std::string& message)
    : std::runtime_error(message), resultCode_(resultCode) {}

}  // namespace Velmora::Runtime
