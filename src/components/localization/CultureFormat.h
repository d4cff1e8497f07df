#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "components/localization/CultureInfo.h"
#include "runtime/text/DateTime.h"

namespace Velmora::Components {

// Culture-aware formatting of numbers and dates through ICU. Every function formats for the
// culture given, by default the process's current culture.
class CultureFormat {
public:
    enum class DateStyle { Short, Medium, Long, Full };

    // Digits without group separators ("1234", or the culture's own digits).
    static std::string FormatInteger(std::int64_t value,
                                     const CultureInfo& culture = CultureInfo::CurrentCulture());
    // Group separators and exactly `fractionDigits` digits after the decimal separator, rounded
    // half to even ("1,234.50" in en-US, "1.234,50" in de-DE). Throws std::invalid_argument
    // for NaN, infinities and a negative digit count.
    static std::string FormatNumber(double value, int fractionDigits,
                                    const CultureInfo& culture = CultureInfo::CurrentCulture());

    // The wall-clock date and time the value holds (no time-zone conversion: convert first
    // with ToLocalTime when needed), written with an ICU date pattern ("d MMM y", "HH:mm").
    // Letters are pattern fields, text in single quotes is literal.
    static std::string FormatDate(const Runtime::DateTime& value, std::string_view pattern,
                                  const CultureInfo& culture = CultureInfo::CurrentCulture());
    // The culture's own date format of that length (no time of day).
    static std::string FormatDate(const Runtime::DateTime& value, DateStyle style,
                                  const CultureInfo& culture = CultureInfo::CurrentCulture());
};

}  // namespace Velmora::Components
