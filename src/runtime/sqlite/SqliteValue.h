#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Velmora::Runtime {

using SqliteBlob = std::vector<std::uint8_t>;

// One SQLite value in one of its five storage classes. Parameters are always bound as values of
// this type; results are read into it before they are converted to a member's type.
class SqliteValue {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    SqliteValue() = default;
    SqliteValue(std::nullptr_t) {}
    SqliteValue(std::int64_t value) : storage_(value) {}
    SqliteValue(double value) : storage_(value) {}
    SqliteValue(std::string value) : storage_(std::move(value)) {}
    SqliteValue(std::string_view value) : storage_(std::string(value)) {}
    SqliteValue(const char* value) : storage_(std::string(value)) {}
    SqliteValue(SqliteBlob value) : storage_(std::move(value)) {}

    Type GetType() const noexcept { return static_cast<Type>(storage_.index()); }
    bool IsNull() const noexcept { return GetType() == Type::Null; }

    // Accessors throw SqliteException (SQLITE_MISMATCH) when the value has another type.
    std::int64_t AsInteger() const;
    double AsReal() const;
    const std::string& AsText() const;
    const SqliteBlob& AsBlob() const;

    static std::string_view TypeName(Type type) noexcept;

    friend bool operator==(const SqliteValue&, const SqliteValue&) = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, SqliteBlob> storage_;
};

using SqliteParameters = std::vector<SqliteValue>;

}  // namespace Velmora::Runtime
