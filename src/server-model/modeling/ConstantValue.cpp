/*
 * Checks whether a constant suits a column's value kind and renders constants as readable text.
 * Both FitsKind and DisplayText visit the variant with one handler per alternative, and the
 * helpers above them deal with integers, quoting and bytes.
 */
#include "server-model/modeling/ConstantValue.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Velmora::ServerModel::Modeling {
namespace {

// Merges several lambdas into one visitor. A variant alternative that no handler accepts stops the
// compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// All integers are held as 64 bits, so the range decides: 300 fits Int32 and Int64 but not Byte,
// and -1 fits Byte neither. A kind without a case is refused.
bool IntegerFits(std::int64_t value, ValueKind kind) {
    switch (kind) {
        case ValueKind::Int64:
            return true;
        case ValueKind::Int32:
            return value >= std::numeric_limits<std::int32_t>::min() &&
                   value <= std::numeric_limits<std::int32_t>::max();
        case ValueKind::Byte:
            return value >= 0 && value <= 255;
        default:
            return false;
    }
}

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b"; other characters, line
// breaks included, pass unchanged.
std::string QuotedText(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Two digits per byte, high half first: 15 and 160 give 0x0fa0, and no bytes give 0x.
std::string HexText(const ByteArray& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0f];
    }
    return text;
}

}  // namespace

// Nothing is converted: true does not fit Int32, nor does the integer 1 fit Bool or Decimal.
bool FitsKind(const ConstantValue& value, ValueKind kind) {
    return std::visit(Overloaded{
                          [&](bool) { return kind == ValueKind::Bool; },
                          [&](std::int64_t v) { return IntegerFits(v, kind); },
                          [&](const std::string&) { return kind == ValueKind::String; },
                          [&](const Decimal&) { return kind == ValueKind::Decimal; },
                          [&](const Guid&) { return kind == ValueKind::Guid; },
                          [&](const DateTime&) { return kind == ValueKind::DateTime; },
                          [&](const DateTimeOffset&) { return kind == ValueKind::DateTimeOffset; },
                          [&](const ByteArray&) { return kind == ValueKind::Bytes; },
                      },
                      value);
}

std::string DisplayText(const ConstantValue& value) {
    // The first handler names its return type because it would otherwise yield a const char*, and
    // std::visit needs the same type from all handlers.
    return std::visit(Overloaded{
                          [](bool v) -> std::string { return v ? "true" : "false"; },
                          [](std::int64_t v) { return std::to_string(v); },
                          [](const std::string& v) { return QuotedText(v); },
                          [](const Decimal& v) { return v.ToString(); },
                          [](const Guid& v) { return v.ToString(); },
                          [](const DateTime& v) { return IsoText(v); },
                          [](const DateTimeOffset& v) { return IsoText(v); },
                          [](const ByteArray& v) { return HexText(v); },
                      },
                      value);
}

std::string IsoText(const DateTime& value) {
    char buffer[64];
    // The fraction is padded to seven digits to keep its place value: 5000 ticks print as
    // .0005000.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%07d", value.Year,
                  value.Month, value.Day, value.Hour, value.Minute, value.Second,
                  static_cast<int>(value.FractionTicks));
    return buffer;
}

std::string IsoText(const DateTimeOffset& value) {
    // Splitting the absolute value keeps the minus sign out of the minutes: -330 gives 5 and 30,
    // printed as -05:30. The sign is read from the original value, so -30 still prints as -00:30.
    const int offset = std::abs(value.OffsetMinutes);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", value.OffsetMinutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return IsoText(value.LocalDateTime) + buffer;
}

}  // namespace Velmora::ServerModel::Modeling
