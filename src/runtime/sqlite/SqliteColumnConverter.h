/*
 * Chooses at compile time how C++ types travel to and from SQLite columns. ToSqliteValue picks the
 * converter for an argument's type and calls its ToValue, while reading code calls FromValue,
 * which throws SqliteException when NULL or an out-of-range number meets a type that cannot hold
 * it. Enums delegate to their underlying integer and optionals to their contained type, adding
 * just a cast or the NULL case. The converters have no state, and a type without a specialisation
 * fails to compile.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/sqlite/SqliteException.h"
#include "runtime/sqlite/SqliteValue.h"
#include "runtime/text/DateTime.h"

namespace Velmora::Runtime {

// How a C++ type is stored in a column: its declared SQL type, whether the column accepts NULL,
// and the conversions to and from SqliteValue. Specialise it for further member types.
template <class T, class Enable = void>
struct SqliteColumnConverter;

namespace SqliteConversion {

// SQLite result codes used by the header-only parts, without including sqlite3.h here.
inline constexpr int MismatchCode = 20;  // SQLITE_MISMATCH
inline constexpr int MisuseCode = 21;    // SQLITE_MISUSE

// The noreturn mark lets FromValue carry on after these calls without a fallback return value.
[[noreturn]] void ThrowOutOfRange(std::int64_t value, std::string_view typeName);
[[noreturn]] void ThrowUnexpectedNull();

}  // namespace SqliteConversion

template <class T>
struct SqliteColumnConverter<T,
                             std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr std::string_view DeclaredType = "INTEGER";
    static constexpr bool Nullable = false;

    static SqliteValue ToValue(T value) {
        // Only an unsigned type of at least 64 bits can exceed the signed range, so the test is
        // compiled for those alone. 9223372036854775808 throws here, where a plain cast would
        // store it as a negative number.
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (value > static_cast<T>(std::numeric_limits<std::int64_t>::max())) {
                throw SqliteException(SqliteConversion::MismatchCode,
                                      "an unsigned value above the 64-bit signed range");
            }
        }
        return SqliteValue(static_cast<std::int64_t>(value));
    }

    static T FromValue(const SqliteValue& value) {
        if (value.IsNull()) SqliteConversion::ThrowUnexpectedNull();
        const std::int64_t stored = value.AsInteger();
        // std::in_range compares the mathematical values, whatever the signedness. A stored 300
        // read as uint8_t throws instead of turning into 44, and -1 throws for any unsigned type.
        if (!std::in_range<T>(stored)) {
            SqliteConversion::ThrowOutOfRange(stored, std::is_signed_v<T> ? "signed" : "unsigned");
        }
        return static_cast<T>(stored);
    }
};

template <>
struct SqliteColumnConverter<bool> {
    static constexpr std::string_view DeclaredType = "INTEGER";
    static constexpr bool Nullable = false;

    static SqliteValue ToValue(bool value) { return SqliteValue(std::int64_t{value ? 1 : 0}); }
    static bool FromValue(const SqliteValue& value) {
        if (value.IsNull()) SqliteConversion::ThrowUnexpectedNull();
        // Writes produce 0 or 1, but any non-zero integer reads as true, so there is no range
        // error.
        return value.AsInteger() != 0;
    }
};

template <class T>
struct SqliteColumnConverter<T, std::enable_if_t<std::is_enum_v<T>>> {
    using Underlying = SqliteColumnConverter<std::underlying_type_t<T>>;
    static constexpr std::string_view DeclaredType = "INTEGER";
    static constexpr bool Nullable = false;

    static SqliteValue ToValue(T value) {
        return Underlying::ToValue(static_cast<std::underlying_type_t<T>>(value));
    }
    static T FromValue(const SqliteValue& value) {
        // The range check is that of the underlying type: a number that fits it is accepted even
        // when no enumerator has that value. Callers that switch on the result need to allow for
        // this.
        return static_cast<T>(Underlying::FromValue(value));
    }
};

template <class T>
struct SqliteColumnConverter<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr std::string_view DeclaredType = "REAL";
    static constexpr bool Nullable = false;

    // Widening a float to double is exact, so a float comes back from the conversion pair
    // unchanged.
    static SqliteValue ToValue(T value) { return SqliteValue(static_cast<double>(value)); }
    static T FromValue(const SqliteValue& value) {
        if (value.IsNull()) SqliteConversion::ThrowUnexpectedNull();
        return static_cast<T>(value.AsReal());
    }
};

template <>
struct SqliteColumnConverter<std::string> {
    static constexpr std::string_view DeclaredType = "TEXT";
    static constexpr bool Nullable = false;

    static SqliteValue ToValue(const std::string& value) { return SqliteValue(value); }
    static std::string FromValue(const SqliteValue& value) {
        if (value.IsNull()) SqliteConversion::ThrowUnexpectedNull();
        return value.AsText();
    }
};

template <>
struct SqliteColumnConverter<SqliteBlob> {
    static constexpr std::string_view DeclaredType = "BLOB";
    static constexpr bool Nullable = false;

    static SqliteValue ToValue(const SqliteBlob& value) { return SqliteValue(value); }
    static SqliteBlob FromValue(const SqliteValue& value) {
        if (value.IsNull()) SqliteConversion::ThrowUnexpectedNull();
        return value.AsBlob();
    }
};

// Passes values through untouched, NULL included, for callers that want to inspect the stored type
// themselves.
template <>
struct SqliteColumnConverter<SqliteValue> {
    static constexpr std::string_view DeclaredType = "";
    static constexpr bool Nullable = true;

    static SqliteValue ToValue(const SqliteValue& value) { return value; }
    static SqliteValue FromValue(const SqliteValue& value) { return value; }
};

template <class T>
struct SqliteColumnConverter<std::optional<T>> {
    static constexpr std::string_view DeclaredType = SqliteColumnConverter<T>::DeclaredType;
    static constexpr bool Nullable = true;

    static SqliteValue ToValue(const std::optional<T>& value) {
        return value ? SqliteColumnConverter<T>::ToValue(*value) : SqliteValue();
    }
    static std::optional<T> FromValue(const SqliteValue& value) {
        // NULL has to be caught before delegating, as the contained type's converter would usually
        // throw on it. With nested optionals the levels merge: an outer optional holding an empty
        // inner one is written as NULL and reads back as an empty outer one.
        if (value.IsNull()) return std::nullopt;
        return SqliteColumnConverter<T>::FromValue(value);
    }
};

// Points in time are stored as a signed count of 100-nanosecond ticks since
// 0001-01-01T00:00:00 UTC (proleptic Gregorian), so that ordering by the column is chronological.
template <>
struct SqliteColumnConverter<std::chrono::system_clock::time_point> {
    using TimePoint = std::chrono::system_clock::time_point;
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    // The distance from year 1 to 1970: 719,162 days of 864,000,000,000 ticks each.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr std::string_view DeclaredType = "INTEGER";
    static constexpr bool Nullable = false;

    static SqliteValue ToValue(TimePoint value) {
        // Rounds down rather than towards zero, so that times before 1970 keep their order: 150 ns
        // before the epoch becomes -2 ticks, where a duration_cast would give -1.
        const auto sinceUnixEpoch = std::chrono::floor<Ticks>(value.time_since_epoch());
        return SqliteValue(sinceUnixEpoch.count() + UnixEpochTicks);
    }

    static TimePoint FromValue(const SqliteValue& value) {
        if (value.IsNull()) SqliteConversion::ThrowUnexpectedNull();
        const std::int64_t ticks = value.AsInteger();
        // The clock's nanosecond range spans the years 1677 to 2262; ticks outside it (year 1
        // included) cannot be represented and are reported instead of wrapping around.
        constexpr auto lowest = std::chrono::duration_cast<Ticks>(TimePoint::duration::min());
        constexpr auto highest = std::chrono::duration_cast<Ticks>(TimePoint::duration::max());
        // The first test must stay first: for ticks near the 64-bit minimum, the subtraction in
        // the other two would overflow. Those compare the distance from 1970 with what the clock
        // can hold, leaving out the lowest whole tick.
        if (ticks < std::numeric_limits<std::int64_t>::min() + UnixEpochTicks ||
            ticks - UnixEpochTicks < lowest.count() + 1 ||
            ticks - UnixEpochTicks > highest.count()) {
            SqliteConversion::ThrowOutOfRange(ticks, "time point");
        }
        // The range test above keeps this scaling to the clock's finer unit from overflowing. A
        // stored 621,355,968,000,000,001 gives the point 100 ns after the Unix epoch.
        return TimePoint(
            std::chrono::duration_cast<TimePoint::duration>(Ticks(ticks - UnixEpochTicks)));
    }
};

// DateTime columns hold UTC ticks (the same count as above): a Local value is converted to UTC
// when written; values read back are of kind Utc.
template <>
struct SqliteColumnConverter<DateTime> {
    static constexpr std::string_view DeclaredType = "INTEGER";
    static constexpr bool Nullable = false;

    static SqliteValue ToValue(const DateTime& value) {
        // Only Local values are shifted. Any other kind is stored with its ticks as they are and
        // still reads back as Utc.
        const DateTime stored =
            value.Kind() == DateTimeKind::Local ? value.ToUniversalTime() : value;
        return SqliteValue(stored.Ticks());
    }

    static DateTime FromValue(const SqliteValue& value) {
        if (value.IsNull()) SqliteConversion::ThrowUnexpectedNull();
        const std::int64_t ticks = value.AsInteger();
        // Checked before constructing: negative ticks lie before year 1, and MaxTicks itself is
        // still accepted.
        if (ticks < 0 || ticks > DateTime::MaxTicks)
            SqliteConversion::ThrowOutOfRange(ticks, "DateTime");
        return DateTime(ticks, DateTimeKind::Utc);
    }
};

// Converts any supported value to a bound parameter.
template <class T>
SqliteValue ToSqliteValue(const T& value) {
    return SqliteColumnConverter<T>::ToValue(value);
}

// Takes string literals as well as pointers. As a non-template it wins over the template above,
// which has no converter for character arrays.
inline SqliteValue ToSqliteValue(const char* value) {
    return SqliteValue(value);
}
// For binding only: string_view has no converter here, so it cannot serve as a result type.
inline SqliteValue ToSqliteValue(std::string_view value) {
    return SqliteValue(value);
}
// Lets a literal nullptr bind NULL instead of converting to the const char* overload.
inline SqliteValue ToSqliteValue(std::nullptr_t) {
    return SqliteValue();
}

}  // namespace Velmora::Runtime
