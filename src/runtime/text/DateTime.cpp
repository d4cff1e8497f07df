/*
 * Holds a date-time as ticks since 0001-01-01 plus a kind, and converts it to and from calendar
 * fields, system-clock time points, local time and ISO 8601 text. Calendar conversions go through
 * day numbers counted from 1970-01-01, shifted by a constant to the tick origin. Constructors and
 * duration arithmetic throw for results out of range, whereas the time-zone conversions clamp
 * them.
 */
#include "runtime/text/DateTime.h"

#include <stdexcept>

#include "runtime/text/FormatException.h"
#include "runtime/text/Iso8601.h"
#include "runtime/text/LocalTimeZone.h"

namespace Velmora::Runtime {

namespace {

// 1969 years of 365 days plus 477 leap days (492 - 19 + 4).
constexpr std::int64_t DaysFromYearOneToUnixEpoch = 719'162;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so that a leap day comes last and does not shift the months
    // before it.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero; the adjustment makes it round down, so yearOfEra stays
    // within 0 to 399 for negative years too.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0, 31, 61 and so on.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146'097 is the number of days in 400 years, and 719'468 the distance from 0000-03-01 to
    // 1970-01-01. For 1970-01-01 the era is 4 and dayOfEra 135'080: 584'388 + 135'080 - 719'468 =
    // 0.
    return era * 146'097 + static_cast<std::int64_t>(dayOfEra) - 719'468;
}

using CivilDate = DateTime::DateParts;

constexpr CivilDate CivilFromDays(std::int64_t days) {
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
    // Takes out the leap days before dividing by 365. The last term matters only on the final day
    // of an era: 146'096 - 100 + 4 - 1 = 145'999 gives year 399, where 146'000 would give 400.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula. Day 306 of the March-based year gives (1530 + 2) / 153 = 10,
    // which is January, and the day of the month becomes 306 - 306 + 1 = 1.
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February belong to the next calendar year, undoing the shift in DaysFromCivil.
    const auto year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

CivilDate DateOf(std::int64_t ticks) {
    return CivilFromDays(ticks / DateTime::TicksPerDay - DaysFromYearOneToUnixEpoch);
}

void RequireInRange(std::int64_t ticks) {
    if (ticks < 0 || ticks > DateTime::MaxTicks) {
        throw std::out_of_range("The date-time lies outside 0001-01-01 to 9999-12-31.");
    }
}

std::int64_t Clamp(std::int64_t ticks) {
    return ticks < 0 ? 0 : (ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks);
}

std::int64_t AddChecked(std::int64_t ticks, std::int64_t delta) {
    std::int64_t sum = 0;
    // On overflow the sum is unusable, so -1 is passed to raise the same out_of_range error.
    if (__builtin_add_overflow(ticks, delta, &sum)) RequireInRange(-1);
    RequireInRange(sum);
    return sum;
}

}  // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
    RequireInRange(ticks);
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind_(kind) {
    const bool timeValid = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
                           second < 60 && millisecond >= 0 && millisecond < 1000;
    if (!IsValidDate(year, month, day) || !timeValid) {
        throw std::out_of_range("The date or time of day does not exist.");
    }
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        DaysFromYearOneToUnixEpoch;
    ticks_ = days * TicksPerDay + ((hour * 60LL + minute) * 60 + second) * TicksPerSecond +
             millisecond * TicksPerMillisecond;
}

bool DateTime::IsValidDate(int year, int month, int day) noexcept {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    // The month check must come first: DaysInMonth throws for a bad month, which would terminate
    // the program from this noexcept function.
    return day <= DaysInMonth(year, month);
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) throw std::out_of_range("A month runs from 1 to 12.");
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

DateTime DateTime::UtcNow() {
    return FromTimePoint(std::chrono::system_clock::now());
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point utc) {
    const auto sinceEpoch = std::chrono::duration_cast<Duration>(utc.time_since_epoch());
    return DateTime(UnixEpochTicks + sinceEpoch.count(), DateTimeKind::Utc);
}

DateTime::DateParts DateTime::GetDateParts() const {
    return DateOf(ticks_);
}
int DateTime::Hour() const {
    return static_cast<int>(ticks_ / (60 * TicksPerMinute) % 24);
}
int DateTime::Minute() const {
    return static_cast<int>(ticks_ / TicksPerMinute % 60);
}
int DateTime::Second() const {
    return static_cast<int>(ticks_ / TicksPerSecond % 60);
}
int DateTime::Millisecond() const {
    return static_cast<int>(ticks_ / TicksPerMillisecond % 1000);
}
int DateTime::DayOfWeek() const {
    // Sunday is 0. Day 0, 0001-01-01, is a Monday and gives 1; 1970-01-01 gives 719'163 % 7 = 4, a
    // Thursday.
    return static_cast<int>((ticks_ / TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
    return DateTime(ticks_ - ticks_ % TicksPerDay, kind_);
}

DateTime::Duration DateTime::TimeOfDay() const {
    return Duration(ticks_ % TicksPerDay);
}

DateTime DateTime::ToUniversalTime() const {
    // An Unspecified value is read as local time here, but as UTC in ToLocalTime.
    if (kind_ == DateTimeKind::Utc) return *this;
    const int offset = LocalTimeZone::OffsetMinutesAtLocal(ticks_);
    // Near the ends of the range the offset can lead outside it: 0001-01-01 00:00 at +60 minutes
    // becomes tick 0, so converting back need not restore the original.
    return DateTime(Clamp(ticks_ - offset * TicksPerMinute), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    const int offset = LocalTimeZone::OffsetMinutesAtUtc(ticks_);
    return DateTime(Clamp(ticks_ + offset * TicksPerMinute), DateTimeKind::Local);
}

std::chrono::system_clock::time_point DateTime::ToTimePoint() const {
    // Goes through UTC first, so Unspecified values count as local time here too.
    const Duration sinceEpoch(ToUniversalTime().ticks_ - UnixEpochTicks);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

DateTime DateTime::operator+(Duration duration) const {
    return DateTime(AddChecked(ticks_, duration.count()), kind_);
}

DateTime DateTime::operator-(Duration duration) const {
    // INT64_MIN has no positive counterpart, so negating it below would overflow.
    if (duration.count() == INT64_MIN) RequireInRange(-1);
    return DateTime(AddChecked(ticks_, -duration.count()), kind_);
}

std::string DateTime::ToIso8601() const {
    std::string text = Iso8601::FormatClock(ticks_);
    // Unspecified values get no suffix, which TryParseIso8601 maps back to Unspecified.
    if (kind_ == DateTimeKind::Utc) text += 'Z';
    if (kind_ == DateTimeKind::Local) {
        text += Iso8601::FormatOffset(LocalTimeZone::OffsetMinutesAtLocal(ticks_));
    }
    return text;
}

DateTime DateTime::ParseIso8601(std::string_view text) {
    if (auto parsed = TryParseIso8601(text)) return *parsed;
    throw FormatException("The text is not an ISO 8601 date-time.");
}

std::optional<DateTime> DateTime::TryParseIso8601(std::string_view text) {
    const auto parsed = Iso8601::Parse(text);
    if (!parsed) return std::nullopt;
    switch (parsed->Zone) {
        case Iso8601::ZoneKind::None:
            return DateTime(parsed->ClockTicks, DateTimeKind::Unspecified);
        case Iso8601::ZoneKind::Utc:
            return DateTime(parsed->ClockTicks, DateTimeKind::Utc);
        case Iso8601::ZoneKind::Offset: {
            // Local clock minus offset gives UTC: 12:00 at +120 minutes is 10:00.
            const std::int64_t utc = parsed->ClockTicks - parsed->OffsetMinutes * TicksPerMinute;
            // Checked here because the constructor would throw, while this function reports
            // failure as nullopt.
            if (utc < 0 || utc > MaxTicks) return std::nullopt;
            // Keeps the instant but not the offset in the text: the result is expressed in this
            // machine's local time.
            return DateTime(utc, DateTimeKind::Utc).ToLocalTime();
        }
    }
    return std::nullopt;
}

}  // namespace Velmora::Runtime
