/*
 * Turns numbers and dates into UTF-8 text with ICU formatters built anew for each call, so no
 * formatter is shared between threads. ICU reports errors through a status code or a null pointer,
 * which become exceptions here. Both date functions end in FormatWith, which fixes the time zone
 * so that the clock time in the value is the one written.
 */
#include "components/localization/CultureFormat.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include <unicode/datefmt.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace Velmora::Components {

namespace {

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

void ThrowOnFailure(UErrorCode status, const char* what) {
    // Tests for failures alone: ICU's warnings, such as falling back to a default locale's data,
    // pass as success.
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// ICU counts milliseconds since the Unix epoch; the value's clock time is formatted in GMT so
// that nothing shifts it.
UDate ToUDate(const Runtime::DateTime& value) {
    // The whole-number division drops anything finer than a millisecond.
    return static_cast<UDate>((value.Ticks() - Runtime::DateTime::UnixEpochTicks) /
                              Runtime::DateTime::TicksPerMillisecond);
}

std::string FormatWith(icu::DateFormat& format, const Runtime::DateTime& value) {
    // A new format uses the process's default time zone, in which 23:30 would become 01:30 of the
    // next day at two hours ahead of GMT. The format takes ownership of the zone, so it must not
    // be deleted here.
    format.adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
    icu::UnicodeString out;
    format.format(ToUDate(value), out);
    return ToUtf8(out);
}

}  // namespace

std::string CultureFormat::FormatInteger(std::int64_t value, const CultureInfo& culture) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = icu::number::NumberFormatter::withLocale(culture.Locale())
                         .grouping(UNUM_GROUPING_OFF)
                         .formatInt(value, status);
    ThrowOnFailure(status, "number formatting failed");
    auto text = formatted.toString(status);
    ThrowOnFailure(status, "number formatting failed");
    return ToUtf8(text);
}

std::string CultureFormat::FormatNumber(double value, int fractionDigits,
                                        const CultureInfo& culture) {
    if (!std::isfinite(value)) throw std::invalid_argument("only finite numbers can be formatted");
    // More than 15 digits are refused as well as a negative count.
    if (fractionDigits < 0 || fractionDigits > 15) {
        throw std::invalid_argument("fractionDigits must be between 0 and 15");
    }
    UErrorCode status = U_ZERO_ERROR;
    // A tie goes to the even neighbour: with no fraction digits 2.5 gives "2" and 3.5 gives "4",
    // and 0.125 with two digits gives "0.12".
    auto formatted = icu::number::NumberFormatter::withLocale(culture.Locale())
                         .precision(icu::number::Precision::fixedFraction(fractionDigits))
                         .roundingMode(UNUM_ROUND_HALFEVEN)
                         .formatDouble(value, status);
    ThrowOnFailure(status, "number formatting failed");
    auto text = formatted.toString(status);
    ThrowOnFailure(status, "number formatting failed");
    return ToUtf8(text);
}

std::string CultureFormat::FormatDate(const Runtime::DateTime& value, std::string_view pattern,
                                      const CultureInfo& culture) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), pattern.size())),
        culture.Locale(), status);
    // A failure while building the format is reported as a bad pattern, an argument error, unlike
    // the runtime_error of the other ICU failures here.
    if (U_FAILURE(status)) {
        throw std::invalid_argument("not a valid date pattern: '" + std::string(pattern) + "'");
    }
    return FormatWith(format, value);
}

std::string CultureFormat::FormatDate(const Runtime::DateTime& value, DateStyle style,
                                      const CultureInfo& culture) {
    // The initial value also serves a style outside the enumerators, which matches no case and is
    // written as the short form.
    icu::DateFormat::EStyle icuStyle = icu::DateFormat::kShort;
    switch (style) {
        case DateStyle::Short:
            icuStyle = icu::DateFormat::kShort;
            break;
        case DateStyle::Medium:
            icuStyle = icu::DateFormat::kMedium;
            break;
        case DateStyle::Long:
            icuStyle = icu::DateFormat::kLong;
            break;
        case DateStyle::Full:
            icuStyle = icu::DateFormat::kFull;
            break;
    }
    // The factory returns an object the caller owns, or null when it cannot make one, so it is
    // held and tested before use.
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icuStyle, culture.Locale()));
    if (!format) throw std::runtime_error("no date format for culture '" + culture.Name() + "'");
    return FormatWith(*format, value);
}

}  // namespace Velmora::Components
