#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <ratio>
#include <string>
#include <string_view>

namespace Velmora::Runtime {

// Whether a DateTime is a UTC time, a time of the machine's local zone, or a clock time of no
// stated zone (read from text without an offset).
enum class DateTimeKind { Unspecified, Utc, Local };

// A date and time of day in the proleptic Gregorian calendar from year 1 to 9999, held as a tick
// count (100 ns units since 0001-01-01T00:00:00) and a kind. Tick counts order chronologically,
// which is how the SQLite layer stores date-times. Equality and order compare ticks only, not
// the kind. Out-of-range values and arithmetic throw std::out_of_range.
class DateTime {
public:
    using Duration = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
    static constexpr std::int64_t MaxTicks =
        3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // 0001-01-01T00:00:00, the initial value of every date-time member.
    constexpr DateTime() = default;
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    static DateTime UtcNow();
    static DateTime Now();
    static DateTime FromTimePoint(std::chrono::system_clock::time_point utc);
    static bool IsValidDate(int year, int month, int day) noexcept;
    static int DaysInMonth(int year, int month);

    struct DateParts {
        int Year;
        int Month;
        int Day;
    };

    std::int64_t Ticks() const noexcept { return ticks_; }
    DateTimeKind Kind() const noexcept { return kind_; }
    DateParts GetDateParts() const;
    int Year() const { return GetDateParts().Year; }
    int Month() const { return GetDateParts().Month; }
    int Day() const { return GetDateParts().Day; }
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    int DayOfWeek() const;  // 0 = Sunday
    DateTime Date() const;  // midnight of the same day, same kind
    Duration TimeOfDay() const;

    // Unspecified counts as local for ToUniversalTime and as UTC for ToLocalTime. Results beyond
    // the representable range are clamped to MinValue / MaxValue.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
    DateTime SpecifyKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }
    // The instant as a system clock time point (through ToUniversalTime).
    std::chrono::system_clock::time_point ToTimePoint() const;

    DateTime operator+(Duration duration) const;
    DateTime operator-(Duration duration) const;
    Duration operator-(const DateTime& other) const { return Duration(ticks_ - other.ticks_); }
    DateTime& operator+=(Duration duration) { return *this = *this + duration; }
    DateTime& operator-=(Duration duration) { return *this = *this - duration; }

    bool operator==(const DateTime& other) const noexcept { return ticks_ == other.ticks_; }
    std::strong_ordering operator<=>(const DateTime& other) const noexcept {
        return ticks_ <=> other.ticks_;
    }

    // ISO 8601: "2024-03-01T09:30:15.25" for Unspecified, with "Z" for Utc, with the local
    // offset ("+01:00") for Local.
    std::string ToIso8601() const;
    // Reads the forms of Iso8601: no zone gives Unspecified, "Z" gives Utc, an offset gives the
    // same instant as a Local time. Throws FormatException.
    static DateTime ParseIso8601(std::string_view text);
    static std::optional<DateTime> TryParseIso8601(std::string_view text);

private:
    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace Velmora::Runtime
