/*
 * Pairs a clock time with an offset in whole minutes and derives the UTC instant as clock time
 * minus offset whenever it is needed. Range checks sit in the two-argument constructor, and the
 * one-argument constructor, the Now factories and the parser all go through it. Text syntax is
 * left to Iso8601 and local offsets to LocalTimeZone.
 */
#include "runtime/text/DateTimeOffset.h"

#include <stdexcept>

#include "runtime/text/FormatException.h"
#include "runtime/text/Iso8601.h"
#include "runtime/text/LocalTimeZone.h"

namespace Velmora::Runtime {

namespace {

constexpr std::chrono::minutes MaxOffset{14 * 60};

}  // namespace

// The kind is dropped because the offset alone ties the clock time to an instant.
DateTimeOffset::DateTimeOffset(const DateTime& clockTime, std::chrono::minutes offset)
    : clock_(clockTime.SpecifyKind(DateTimeKind::Unspecified)), offset_(offset) {
    if (offset > MaxOffset || offset < -MaxOffset) {
        throw std::out_of_range("An offset from UTC lies within ±14 hours.");
    }
    UtcDateTime();  // throws when the instant lies outside the range
}

DateTimeOffset::DateTimeOffset(const DateTime& dateTime)
    : DateTimeOffset(dateTime, std::chrono::minutes(
                                   dateTime.Kind() == DateTimeKind::Utc
                                       ? 0
                                       : LocalTimeZone::OffsetMinutesAtLocal(dateTime.Ticks()))) {}

DateTimeOffset DateTimeOffset::UtcNow() {
    return DateTimeOffset(DateTime::UtcNow());
}

DateTimeOffset DateTimeOffset::Now() {
    return DateTimeOffset(DateTime::Now());
}

DateTime DateTimeOffset::UtcDateTime() const {
    // 09:30 at +01:00 gives 08:30 UTC; a result outside the DateTime range throws
    // std::out_of_range.
    return DateTime(clock_.Ticks() - offset_.count() * DateTime::TicksPerMinute, DateTimeKind::Utc);
}

DateTimeOffset DateTimeOffset::ToUniversalTime() const {
    return DateTimeOffset(UtcDateTime(), std::chrono::minutes(0));
}

std::string DateTimeOffset::ToIso8601() const {
    return Iso8601::FormatClock(clock_.Ticks()) +
           Iso8601::FormatOffset(static_cast<int>(offset_.count()));
}

DateTimeOffset DateTimeOffset::ParseIso8601(std::string_view text) {
    if (auto parsed = TryParseIso8601(text)) return *parsed;
    throw FormatException("The text is not an ISO 8601 date-time with offset.");
}

std::optional<DateTimeOffset> DateTimeOffset::TryParseIso8601(std::string_view text) {
    const auto parsed = Iso8601::Parse(text);
    if (!parsed) return std::nullopt;
    const DateTime clock(parsed->ClockTicks);
    // Only text without a zone needs the machine's offset; "Z" parses with OffsetMinutes 0, so it
    // needs no case of its own.
    const int offset = parsed->Zone == Iso8601::ZoneKind::None
                           ? LocalTimeZone::OffsetMinutesAtLocal(parsed->ClockTicks)
                           : parsed->OffsetMinutes;
    // Well-formed text can still name an instant out of range: 0001-01-01T00:00:00+01:00 lies an
    // hour before the first tick.
    try {
        return DateTimeOffset(clock, std::chrono::minutes(offset));
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace Velmora::Runtime
