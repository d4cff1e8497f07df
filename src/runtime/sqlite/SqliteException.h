#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Runtime {

// A failure of the SQLite layer: an error reported by SQLite itself (with its extended result
// code) or a value that does not fit the column or member it is read into.
class SqliteException : public std::runtime_error {
public:
    SqliteException(int resultCode, const std::string& message);

    // The extended SQLite result code (SQLITE_CONSTRAINT_PRIMARYKEY, SQLITE_CANTOPEN, ...);
    // SQLITE_MISMATCH for values the layer cannot convert, SQLITE_MISUSE for wrong use of the API.
    int ResultCode() const noexcept { return resultCode_; }

private:
    int resultCode_;
};

}  // namespace Velmora::Runtime
