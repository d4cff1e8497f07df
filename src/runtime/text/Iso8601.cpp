/*
 * Converts between ISO 8601 text and tick counts. Parse moves a Cursor once from left to right and
 * gives up at the first part that does not fit; it reports the clock time as written and the zone
 * beside it, leaving it to the caller to combine them. The two formatters write the clock and the
 * offset separately, so a caller joins them as its kind of time requires.
 */
#include "runtime/text/Iso8601.h"

#include <cstdio>

#include "runtime/text/DateTime.h"

namespace Velmora::Runtime {

namespace {

// Reads forward only. A failed Number may already have consumed some digits, so callers abandon
// the whole parse instead of trying another form.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() const { return position_ == text_.size(); }
    // The NUL returned at the end equals no digit or separator, so callers need no bounds check of
    // their own.
    char Peek() const { return AtEnd() ? '\0' : text_[position_]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++position_;
        return true;
    }
    // Exactly `digits` decimal digits.
    std::optional<int> Number(int digits) {
        int value = 0;
        for (int i = 0; i < digits; ++i) {
            const char c = Peek();
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
            ++position_;
        }
        return value;
    }
    // One or more digits read as a fraction of a second in ticks (seven digits kept).
    std::optional<std::int64_t> FractionTicks() {
        std::int64_t ticks = 0;
        int digits = 0;
        for (char c = Peek(); c >= '0' && c <= '9'; c = Peek()) {
            // Digits after the seventh are consumed but cut, not rounded, so the fraction stays
            // below one second: .123456789 gives 1,234,567 ticks.
            if (digits < 7) ticks = ticks * 10 + (c - '0');
            ++digits;
            ++position_;
        }
        if (digits == 0) return std::nullopt;
        // Short fractions are scaled up to seven digits: .25 is read as 25 and becomes 2,500,000
        // ticks.
        for (int i = digits; i < 7; ++i) ticks *= 10;
        return ticks;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// Called with the sign already consumed. "-0530" gives -(5 * 60 + 30) = -330 and "+02" gives 120;
// 14:00 is the largest offset accepted, so 14:01 fails.
std::optional<int> ParseOffsetMinutes(Cursor& cursor, int sign) {
    const auto hours = cursor.Number(2);
    if (!hours) return std::nullopt;
    int minutes = 0;
    if (!cursor.AtEnd()) {
        cursor.Take(':');
        const auto parsed = cursor.Number(2);
        if (!parsed) return std::nullopt;
        minutes = *parsed;
    }
    if (*hours > 14 || minutes > 59 || *hours * 60 + minutes > 14 * 60) return std::nullopt;
    return sign * (*hours * 60 + minutes);
}

}  // namespace

std::optional<Iso8601::Parsed> Iso8601::Parse(std::string_view text) {
    Cursor cursor(text);
    const auto year = cursor.Number(4);
    if (!year || !cursor.Take('-')) return std::nullopt;
    const auto month = cursor.Number(2);
    if (!month || !cursor.Take('-')) return std::nullopt;
    const auto day = cursor.Number(2);
    // Checked here so that the DateTime built from these parts at the end does not throw on a date
    // such as February 30.
    if (!day || !DateTime::IsValidDate(*year, *month, *day)) return std::nullopt;

    Parsed parsed;
    std::int64_t timeTicks = 0;
    // The zone is read only inside this branch, so a date followed directly by "Z" fails the end
    // check below.
    if (cursor.Take('T')) {
        const auto hour = cursor.Number(2);
        if (!hour || !cursor.Take(':')) return std::nullopt;
        const auto minute = cursor.Number(2);
        if (!minute) return std::nullopt;
        int second = 0;
        if (cursor.Take(':')) {
            const auto parsedSecond = cursor.Number(2);
            if (!parsedSecond) return std::nullopt;
            second = *parsedSecond;
            if (cursor.Take('.')) {
                const auto fraction = cursor.FractionTicks();
                if (!fraction) return std::nullopt;
                timeTicks = *fraction;
            }
        }
        // Neither hour 24 nor a leap second 60 is accepted.
        if (*hour > 23 || *minute > 59 || second > 59) return std::nullopt;
        // Added to the fraction already stored in timeTicks. 09:30:15 is 34,215 seconds, or
        // 342,150,000,000 ticks; 60LL keeps the arithmetic in 64 bits.
        timeTicks += ((*hour * 60 + *minute) * 60LL + second) * DateTime::TicksPerSecond;
        if (cursor.Take('Z')) {
            parsed.Zone = ZoneKind::Utc;
        } else if (const char sign = cursor.Peek(); sign == '+' || sign == '-') {
            cursor.Take(sign);
            const auto offset = ParseOffsetMinutes(cursor, sign == '+' ? 1 : -1);
            if (!offset) return std::nullopt;
            parsed.Zone = ZoneKind::Offset;
            parsed.OffsetMinutes = *offset;
        }
    }
    if (!cursor.AtEnd()) return std::nullopt;
    parsed.ClockTicks = DateTime(*year, *month, *day).Ticks() + timeTicks;
    return parsed;
}

std::string Iso8601::FormatClock(std::int64_t clockTicks) {
    // Built before the remainder is taken, so an out-of-range count throws here and timeOfDay
    // cannot be negative.
    const DateTime clock(clockTicks);
    const DateTime::DateParts date = clock.GetDateParts();
    const std::int64_t timeOfDay = clockTicks % DateTime::TicksPerDay;
    const auto seconds = static_cast<int>(timeOfDay / DateTime::TicksPerSecond);
    std::int64_t fraction = timeOfDay % DateTime::TicksPerSecond;

    // 27 characters and the terminating NUL; the separators are already in place and only digits
    // get overwritten.
    char buffer[28] = "0000-00-00T00:00:00.0000000";
    // Fills digits from right to left, ending just before index end: put(7, 3, 2) writes "03" at
    // indexes 5 and 6.
    const auto put = [&buffer](std::size_t end, std::int64_t value, int digits) {
        for (int i = 1; i <= digits; ++i, value /= 10)
            buffer[end - i] = static_cast<char>('0' + value % 10);
    };
    put(4, date.Year, 4);
    put(7, date.Month, 2);
    put(10, date.Day, 2);
    put(13, seconds / 3600, 2);
    put(16, seconds / 60 % 60, 2);
    put(19, seconds % 60, 2);
    std::size_t length = 19;
    // A fraction of 2,500,000 is written as 2500000 and cut to .25, length 22. A nonzero fraction
    // has a nonzero digit, so the trimming stops before the dot.
    if (fraction != 0) {
        put(27, fraction, 7);
        length = 27;
        while (buffer[length - 1] == '0') --length;
    }
    return std::string(buffer, length);
}

std::string Iso8601::FormatOffset(int offsetMinutes) {
    // The sign is split off first so that -30 gives "-00:30", where the hour alone could not carry
    // it.
    const char sign = offsetMinutes < 0 ? '-' : '+';
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buffer[16];
    const int length =
        std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", sign, magnitude / 60, magnitude % 60);
    return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace Velmora::Runtime
