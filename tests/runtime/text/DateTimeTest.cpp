/*
 * Checks date arithmetic, ISO 8601 text and conversions between UTC, local time and fixed offsets.
 * The fixture pins the process time zone before each test and restores it afterwards, so expected
 * local times hold on any machine. Values are counted in ticks of 100 ns, which is why seven
 * fraction digits survive a round trip through text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/text/DateTime.h"
#include "runtime/text/DateTimeOffset.h"
#include "runtime/text/FormatException.h"

using namespace Velmora::Runtime;
using namespace std::chrono_literals;

namespace {

// Runs a test in a fixed zone: Central European time, +01:00 in winter and +02:00 in summer.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string, because setenv may invalidate the pointer that getenv returned.
        if (const char* zone = std::getenv("TZ")) savedZone_ = zone;
        // POSIX writes the sign the other way round, so CET-1 is one hour ahead of UTC. Summer
        // time runs from the last Sunday in March to the last Sunday in October, and the rule
        // needs no zone database.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (savedZone_) {
            setenv("TZ", savedZone_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps the zone it last read, so it must be told to read TZ again after
        // each change.
        tzset();
    }

private:
    // Empty when TZ was not set; TearDown then removes the variable rather than leaving it set to
    // an empty value.
    std::optional<std::string> savedZone_;
};

TEST_F(DateTimeTest, HoldsTicksSinceYearOne) {
    const DateTime leapDay(2024, 2, 29, 13, 45, 30, 250);
    EXPECT_EQ(leapDay.Year(), 2024);
    EXPECT_EQ(leapDay.Month(), 2);
    EXPECT_EQ(leapDay.Day(), 29);
    EXPECT_EQ(leapDay.Hour(), 13);
    EXPECT_EQ(leapDay.Minute(), 45);
    EXPECT_EQ(leapDay.Second(), 30);
    EXPECT_EQ(leapDay.Millisecond(), 250);
    EXPECT_EQ(leapDay.DayOfWeek(), 4);  // a Thursday
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // The constructor stops at milliseconds. The 9999 extra ticks fill in the remaining four
    // digits, giving 23:59:59.9999999, and one more tick is out of range.
    EXPECT_EQ(DateTime::MaxValue(),
              DateTime(9999, 12, 31, 23, 59, 59, 999) + 9999 * DateTime::Duration(1));
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 4, 31), std::out_of_range);
    EXPECT_THROW(DateTime::MaxValue() + DateTime::Duration(1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue() - 1ms, std::out_of_range);
    EXPECT_EQ(DateTime(2024, 12, 31) + 25h, DateTime(2025, 1, 1, 1, 0, 0));
    // 2024 is a leap year, so the 29th lies between and the difference is two days.
    EXPECT_EQ(DateTime(2024, 3, 1) - DateTime(2024, 2, 28), DateTime::Duration(48h));
}

struct FormatCase {
    DateTime Value;
    const char* Text;
};

TEST_F(DateTimeTest, WritesIso8601ByKind) {
    // Trailing zeros of the fraction are dropped: 250 ms gives .25 and a whole second gives no
    // fraction. The kind decides the suffix: none, Z, or the offset in force on that date, hence
    // +01:00 in January and +02:00 in July.
    const FormatCase cases[] = {
        {DateTime(2024, 2, 29, 13, 45, 30, 250), "2024-02-29T13:45:30.25"},
        {DateTime(2024, 2, 29, 13, 45, 30, 0, DateTimeKind::Utc), "2024-02-29T13:45:30Z"},
        {DateTime(2024, 1, 15, 8, 0, 0, 0, DateTimeKind::Local), "2024-01-15T08:00:00+01:00"},
        {DateTime(2024, 7, 15, 8, 0, 0, 0, DateTimeKind::Local), "2024-07-15T08:00:00+02:00"},
        {DateTime::MinValue(), "0001-01-01T00:00:00"},
        {DateTime(DateTime(2000, 1, 1).Ticks() + 1, DateTimeKind::Utc),
         "2000-01-01T00:00:00.0000001Z"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(c.Value.ToIso8601(), c.Text);
}

TEST_F(DateTimeTest, ReadsIso8601FormsAndKinds) {
    struct ParseCase {
        const char* Text;
        DateTime Expected;
        DateTimeKind Kind;
    };
    // Digits past the seventh are cut off, not rounded: .123456789 becomes 123 ms plus 4567 ticks.
    // In the last row 09:30-0200 is 11:30Z, which is 12:30 in CET.
    const ParseCase cases[] = {
        {"2024-03-01", DateTime(2024, 3, 1), DateTimeKind::Unspecified},
        {"2024-03-01T09:30", DateTime(2024, 3, 1, 9, 30, 0), DateTimeKind::Unspecified},
        {"2024-03-01T09:30:15.5", DateTime(2024, 3, 1, 9, 30, 15, 500), DateTimeKind::Unspecified},
        {"2024-03-01T09:30:15.123456789Z",
         DateTime(DateTime(2024, 3, 1, 9, 30, 15, 123).Ticks() + 4567), DateTimeKind::Utc},
        // An offset gives the same instant in local time: 09:30+05:30 is 04:00Z, 05:00 in CET.
        {"2024-03-01T09:30:00+05:30", DateTime(2024, 3, 1, 5, 0, 0), DateTimeKind::Local},
        {"2024-03-01T09:30:00-0200", DateTime(2024, 3, 1, 12, 30, 0), DateTimeKind::Local},
    };
    for (const ParseCase& c : cases) {
        const DateTime parsed = DateTime::ParseIso8601(c.Text);
        // Equality looks at the ticks and not the kind: the expected values are all Unspecified,
        // so the kind needs a check of its own.
        EXPECT_EQ(parsed, c.Expected) << c.Text;
        EXPECT_EQ(parsed.Kind(), c.Kind) << c.Text;
    }
    // Among the faults are an impossible day, a one-digit month, hour 24, a space in place of the
    // T, text after the Z, too large an offset, a point without digits and the year 0.
    for (const char* bad : {"", "2024-02-30", "2024-1-01", "2024-01-01T24:00", "2024-01-01 10:00",
                            "2024-01-01T10:00Zx", "2024-01-01T10:00+15:00", "2024-01-01T10:00:00.",
                            "10:00", "0000-01-01"}) {
        EXPECT_FALSE(DateTime::TryParseIso8601(bad)) << bad;
    }
    EXPECT_THROW(DateTime::ParseIso8601("yesterday"), FormatException);
}

TEST_F(DateTimeTest, UtcRoundTripsExactly) {
    // The current time brings arbitrary low digits, while the last two values are the ends of the
    // range.
    for (const DateTime& value :
         {DateTime(2024, 6, 1, 12, 0, 0, 0, DateTimeKind::Utc), DateTime::UtcNow(),
          DateTime(DateTime::MaxTicks, DateTimeKind::Utc), DateTime(0, DateTimeKind::Utc)}) {
        const DateTime back = DateTime::ParseIso8601(value.ToIso8601());
        EXPECT_EQ(back.Ticks(), value.Ticks()) << value.ToIso8601();
        EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
    }
}

TEST_F(DateTimeTest, ConvertsBetweenUtcAndLocalTime) {
    const DateTime winter(2024, 1, 15, 12, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(winter.ToLocalTime(), DateTime(2024, 1, 15, 13, 0, 0));
    EXPECT_EQ(winter.ToLocalTime().Kind(), DateTimeKind::Local);
    EXPECT_EQ(winter.ToLocalTime().ToUniversalTime(), winter);
    const DateTime summer(2024, 7, 15, 12, 0, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(summer.ToUniversalTime(), DateTime(2024, 7, 15, 10, 0, 0));
    // 02:30 on the spring change does not exist locally; converting it must still work.
    const DateTime skipped(2024, 3, 31, 2, 30, 0, 0, DateTimeKind::Local);
    const DateTime utc = skipped.ToUniversalTime();
    // Clocks jump from 02:00 to 03:00 that night. Read with the winter offset, 02:30 is 01:30Z;
    // read with the summer offset it is 00:30Z. Either is accepted.
    EXPECT_TRUE(utc == DateTime(2024, 3, 31, 0, 30, 0) || utc == DateTime(2024, 3, 31, 1, 30, 0));
    EXPECT_EQ(DateTime::MinValue().SpecifyKind(DateTimeKind::Local).ToUniversalTime(),
              DateTime::MinValue());  // clamped, not out of range
}

TEST_F(DateTimeTest, OffsetValuesCompareInstants) {
    const DateTimeOffset berlin(DateTime(2024, 6, 1, 12, 0, 0), 120min);
    const DateTimeOffset utc(DateTime(2024, 6, 1, 10, 0, 0), 0min);
    // Equality goes by the instant: 12:00 at +02:00 and 10:00 at +00:00 are the same moment.
    EXPECT_EQ(berlin, utc);
    EXPECT_EQ(berlin.ToIso8601(), "2024-06-01T12:00:00+02:00");
    EXPECT_EQ(utc.ToIso8601(), "2024-06-01T10:00:00+00:00");
    EXPECT_EQ(DateTimeOffset::ParseIso8601("2024-06-01T04:30:00-05:30").UtcDateTime(),
              DateTime(2024, 6, 1, 10, 0, 0));
    EXPECT_EQ(DateTimeOffset::ParseIso8601("2024-06-01T10:00:00Z").Offset(), 0min);
    EXPECT_EQ(DateTimeOffset::ParseIso8601("2024-06-01T12:00:00").Offset(), 120min);  // local
    // Without an explicit offset, a Local value takes the one its zone has on that date, 60
    // minutes in January.
    EXPECT_EQ(DateTimeOffset(DateTime(2024, 1, 1, 0, 0, 0, 0, DateTimeKind::Local)).Offset(),
              60min);
    EXPECT_THROW(DateTimeOffset(DateTime(2024, 6, 1), 15h), std::out_of_range);
    // The offset itself is fine here, but the UTC instant would lie an hour before the year 1.
    // Parsing the same value as text gives an empty result instead of throwing.
    EXPECT_THROW(DateTimeOffset(DateTime::MinValue(), 60min), std::out_of_range);
    EXPECT_FALSE(DateTimeOffset::TryParseIso8601("0001-01-01T00:00:00+01:00"));
}

}  // namespace
