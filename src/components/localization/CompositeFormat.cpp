/*
 * Expands a format text in one pass from left to right, copying plain bytes, halving doubled
 * braces and replacing each placeholder with its argument's text. Text arguments are inserted as
 * they are and are not scanned for braces again; numbers are written through ICU without group
 * separators. A format error throws, so no partly filled text is returned.
 */
#include "components/localization/CompositeFormat.h"

#include <charconv>

#include <unicode/numberformatter.h>

#include "components/localization/CultureFormat.h"
#include "runtime/text/FormatException.h"

namespace Velmora::Components {

namespace {

// Unlimited precision keeps the fraction digits instead of rounding: 1234.5 gives "1234.5" in
// en-US and "1234,5" in de-DE. ICU calls do nothing once the status holds a failure, so one check
// after both steps is enough.
std::string FormatDouble(double value, const CultureInfo& culture) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = icu::number::NumberFormatter::withLocale(culture.Locale())
                         .grouping(UNUM_GROUPING_OFF)
                         .precision(icu::number::Precision::unlimited())
                         .formatDouble(value, status);
    auto text = formatted.toString(status);
    if (U_FAILURE(status)) throw Runtime::FormatException("a number argument cannot be written");
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string ArgumentText(const FormatArgument& argument, const CultureInfo& culture) {
    const auto& value = argument.Value();
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        return CultureFormat::FormatInteger(*whole, culture);
    }
    return FormatDouble(std::get<double>(value), culture);
}

[[noreturn]] void ThrowBadFormat(std::string_view format, std::string_view why) {
    throw Runtime::FormatException("Invalid format text (" + std::string(why) + "): '" +
                                   std::string(format) + "'");
}

}  // namespace

std::string CompositeFormat::Format(std::string_view format,
                                    std::span<const FormatArgument> arguments,
                                    const CultureInfo& culture) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Reached for a brace outside a placeholder, since a placeholder's own closing brace is
        // skipped below. In "{{0}" the first two braces give a literal one, and the last brace is
        // then unmatched.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out.push_back('}');
                ++i;
                continue;
            }
            ThrowBadFormat(format, "unmatched '}'");
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        std::size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) ThrowBadFormat(format, "unmatched '{'");
        std::string_view index = format.substr(i + 1, close - i - 1);
        std::size_t position = 0;
        auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), position);
        // The number has to fill the whole placeholder. "{0:N2}" stops at the colon, "{-1}" and "{
        // 0}" do not start with a digit, and an index too large for size_t sets the error; each of
        // these throws.
        if (index.empty() || error != std::errc() || end != index.data() + index.size()) {
            ThrowBadFormat(format, "a placeholder must be an argument index");
        }
        if (position >= arguments.size()) ThrowBadFormat(format, "no argument for a placeholder");
        out += ArgumentText(arguments[position], culture);
        // Continues after the closing brace: for "a {0}!" the placeholder opens at 2 and closes at
        // 4, and the loop's increment moves on to the "!" at 5.
        i = close;
    }
    return out;
}

}  // namespace Velmora::Components
