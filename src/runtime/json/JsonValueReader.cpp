/*
 * Checks parsed JSON values one at a time and turns them into C++ scalars, throwing JsonException
 * for what does not fit. The numeric readers follow one pattern: take the stored number by its
 * JSON kind, else try number text in a string if the options permit it, else report the wrong
 * type, and finally check the range. Views, references and member pointers returned from here
 * point into the caller's JSON tree and hold only while it lives unchanged.
 */
#include "runtime/json/JsonValueReader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/json/JsonException.h"

namespace Velmora::Runtime {

namespace {

// The three numeric kinds share one name because JSON text itself has a single number type, and
// this wording ends up in error messages.
std::string_view KindName(const boost::json::value& json) {
    switch (json.kind()) {
        case boost::json::kind::null:
            return "null";
        case boost::json::kind::bool_:
            return "a boolean";
        case boost::json::kind::int64:
        case boost::json::kind::uint64:
        case boost::json::kind::double_:
            return "a number";
        case boost::json::kind::string:
            return "a string";
        case boost::json::kind::array:
            return "an array";
        case boost::json::kind::object:
            return "an object";
    }
    return "a value";
}

[[noreturn]] void ThrowOutOfRange(std::string_view range) {
    throw JsonException("The number is not " + std::string(range));
}

// A number written as a JSON string, when the options allow it: the whole text must be a number.
template <class Number>
bool ParseNumberText(const boost::json::value& json, const JsonOptions& options, Number& number) {
    // False means only that there is no number text to consider, and the caller then reports the
    // wrong type. A string that is considered but does not fit throws here instead.
    if (!options.NumbersFromStrings || !json.is_string()) return false;
    const boost::json::string& text = json.get_string();
    const char* end = text.data() + text.size();
    // from_chars skips no leading space and takes no plus sign, so " 5" and "+5" are refused. "5 "
    // and, for an integer target, "1.5" stop early and leave result.ptr short of end.
    const auto result = std::from_chars(text.data(), end, number);
    if (result.ec == std::errc::result_out_of_range) ThrowOutOfRange("within the target's range");
    if (result.ec != std::errc() || result.ptr != end) {
        throw JsonException("Expected a number, got a string that is not one");
    }
    return true;
}

bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        char a = left[i];
        char b = right[i];
        // Only A to Z are folded, by adding 32 (A is 65, a is 97), so no locale is involved and
        // the bytes of non-ASCII letters must match exactly.
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

void JsonValueReader::ThrowWrongType(std::string_view expected, const boost::json::value& json) {
    throw JsonException("Expected " + std::string(expected) + ", got " +
                        std::string(KindName(json)));
}

bool JsonValueReader::ReadBool(const boost::json::value& json) {
    if (!json.is_bool()) ThrowWrongType("a boolean", json);
    return json.get_bool();
}

std::int64_t JsonValueReader::ReadSigned(const boost::json::value& json, const JsonOptions& options,
                                         std::int64_t minimum, std::int64_t maximum) {
    std::int64_t value = 0;
    if (json.is_int64()) {
        value = json.get_int64();
    } else if (json.is_uint64()) {
        ThrowOutOfRange("within the target's range");
    } else if (!ParseNumberText(json, options, value)) {
        // A double is refused even when it is whole, such as 1.0, and the message then asks for an
        // integer.
        ThrowWrongType(json.is_double() ? "an integer" : "a number", json);
    }
    // Number text has been checked only against 64 bits so far: "300" with a maximum of 127 is
    // caught here.
    if (value < minimum || value > maximum) ThrowOutOfRange("within the target's range");
    return value;
}

std::uint64_t JsonValueReader::ReadUnsigned(const boost::json::value& json,
                                            const JsonOptions& options, std::uint64_t maximum) {
    std::uint64_t value = 0;
    if (json.is_uint64()) {
        value = json.get_uint64();
    } else if (json.is_int64()) {
        // Boost.JSON's parser stores integers up to the int64 maximum as int64, so ordinary
        // unsigned values arrive in this branch. The sign must be tested before the cast, which
        // would turn -1 into 18446744073709551615.
        if (json.get_int64() < 0) ThrowOutOfRange("within the target's range");
        value = static_cast<std::uint64_t>(json.get_int64());
    } else if (!ParseNumberText(json, options, value)) {
        ThrowWrongType(json.is_double() ? "an integer" : "a number", json);
    }
    if (value > maximum) ThrowOutOfRange("within the target's range");
    return value;
}

double JsonValueReader::ReadDouble(const boost::json::value& json, const JsonOptions& options) {
    double value = 0;
    if (json.is_double()) {
        value = json.get_double();
    } else if (json.is_int64()) {
        // Beyond 2 to the power of 53 this may round: 9007199254740993 becomes 9007199254740992.
        value = static_cast<double>(json.get_int64());
    } else if (json.is_uint64()) {
        value = static_cast<double>(json.get_uint64());
    } else if (!ParseNumberText(json, options, value)) {
        ThrowWrongType("a number", json);
    }
    // from_chars accepts texts such as "inf" and "nan", so a number string can still bring in a
    // value that is not finite.
    if (!std::isfinite(value)) ThrowOutOfRange("finite");
    return value;
}

float JsonValueReader::ReadFloat(const boost::json::value& json, const JsonOptions& options) {
    const double value = ReadDouble(json, options);
    // Compared as a double, before the cast, because converting a value beyond the float range is
    // undefined behavior. 1e39 is refused, while 1e-60 passes and becomes 0.
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        ThrowOutOfRange("within the range of a single-precision number");
    }
    return static_cast<float>(value);
}

std::string_view JsonValueReader::ReadString(const boost::json::value& json) {
    if (!json.is_string()) ThrowWrongType("a string", json);
    return json.get_string();
}

DateTime JsonValueReader::ReadDateTime(const boost::json::value& json) {
    if (!json.is_string()) ThrowWrongType("an ISO 8601 date-time string", json);
    const auto parsed = DateTime::TryParseIso8601(json.get_string());
    if (!parsed) throw JsonException("Expected an ISO 8601 date-time, got another string");
    return *parsed;
}

DateTimeOffset JsonValueReader::ReadDateTimeOffset(const boost::json::value& json) {
    if (!json.is_string()) ThrowWrongType("an ISO 8601 date-time string", json);
    const auto parsed = DateTimeOffset::TryParseIso8601(json.get_string());
    if (!parsed) throw JsonException("Expected an ISO 8601 date-time, got another string");
    return *parsed;
}

const boost::json::object& JsonValueReader::RequireObject(const boost::json::value& json) {
    if (!json.is_object()) ThrowWrongType("an object", json);
    return json.get_object();
}

const boost::json::array& JsonValueReader::RequireArray(const boost::json::value& json) {
    if (!json.is_array()) ThrowWrongType("an array", json);
    return json.get_array();
}

const boost::json::value* JsonValueReader::FindMember(const boost::json::object& object,
                                                      std::string_view name,
                                                      const JsonOptions& options) {
    if (const boost::json::value* exact = object.if_contains(name)) return exact;
    if (!options.CaseInsensitiveNames) return nullptr;
    const boost::json::value* found = nullptr;
    for (const auto& member : object) {
        // No early exit, so a later match replaces an earlier one: looking for userId among userID
        // and USERID gives USERID.
        if (EqualsIgnoringAsciiCase(member.key(), name)) found = &member.value();
    }
    return found;
}

std::string JsonValueReader::CamelCase(std::string_view name) {
    std::string result(name);
    if (result.empty() || !IsUpper(result[0])) return result;
    // Lowers the leading run of capitals in place. A digit ends the run just as a small letter
    // does, so "AB1" gives "aB1".
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (i == 1 && !IsUpper(result[i])) break;
        const bool hasNext = i + 1 < result.size();
        // Stop before the last capital of a run when a lower-case letter follows it.
        if (i > 0 && hasNext && !IsUpper(result[i + 1])) {
            // A capital before a space still belongs to the run, since no new word starts with it:
            // "ID Card" gives "id Card".
            if (result[i + 1] == ' ' && IsUpper(result[i]))
                result[i] = static_cast<char>(result[i] + 32);
            break;
        }
        if (IsUpper(result[i])) result[i] = static_cast<char>(result[i] + 32);
    }
    return result;
}

}  // namespace Velmora::Runtime
