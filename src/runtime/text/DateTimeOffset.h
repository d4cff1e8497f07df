#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/text/DateTime.h"

namespace Velmora::Runtime {

// An instant together with the offset from UTC at which it was observed: the clock time plus an
// offset of at most ±14 hours. Equality and order compare instants, not offsets.
class DateTimeOffset {
public:
    // 0001-01-01T00:00:00+00:00.
    DateTimeOffset() = default;
    // The clock time as read at the given offset; throws std::out_of_range for an offset beyond
    // ±14 hours or an instant outside the DateTime range.
    DateTimeOffset(const DateTime& clockTime, std::chrono::minutes offset);
    // A Utc time gets offset zero; a Local or Unspecified time the local offset at that time.
    explicit DateTimeOffset(const DateTime& dateTime);

    static DateTimeOffset UtcNow();
    static DateTimeOffset Now();

    DateTime ClockTime() const { return clock_; }  // as shown at the offset, kind Unspecified
    DateTime UtcDateTime() const;
    DateTime LocalDateTime() const { return UtcDateTime().ToLocalTime(); }
    std::chrono::minutes Offset() const { return offset_; }
    std::int64_t UtcTicks() const { return UtcDateTime().Ticks(); }
    DateTimeOffset ToUniversalTime() const;

    bool operator==(const DateTimeOffset& other) const { return UtcTicks() == other.UtcTicks(); }
    std::strong_ordering operator<=>(const DateTimeOffset& other) const {
        return UtcTicks() <=> other.UtcTicks();
    }

    // "2024-03-01T09:30:15+01:00"; offset zero is written "+00:00".
    std::string ToIso8601() const;
    // Reads the forms of Iso8601; text without a zone is taken as local time. Throws
    // FormatException.
    static DateTimeOffset ParseIso8601(std::string_view text);
    static std::optional<DateTimeOffset> TryParseIso8601(std::string_view text);

private:
    DateTime clock_;
    std::chrono::minutes offset_{0};
};

}  // namespace Velmora::Runtime
