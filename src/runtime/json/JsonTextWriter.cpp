/*
 * Turns a stream of tokens into compact JSON text, appended piece by piece to one string. Before a
 * value or key goes out, the innermost entry on a stack of open containers decides whether a comma
 * is due, so callers send tokens and no separators. Begin and End calls must pair up, because an
 * End call pops the stack without looking. Strings and keys share one quoting routine that escapes
 * and repairs them in a single pass.
 */
#include "runtime/json/JsonTextWriter.h"

#include <boost/json/value.hpp>

#include <charconv>
#include <cmath>

#include "runtime/json/JsonException.h"
#include "runtime/text/Utf8.h"

namespace Velmora::Runtime {

namespace {

void AppendEscapedControl(std::string& text, char c) {
    switch (c) {
        case '\b':
            text += "\\b";
            return;
        case '\f':
            text += "\\f";
            return;
        case '\n':
            text += "\\n";
            return;
        case '\r':
            text += "\\r";
            return;
        case '\t':
            text += "\\t";
            return;
        default:
            break;
    }
    static constexpr char Hex[] = "0123456789abcdef";
    text += "\\u00";
    text += Hex[(c >> 4) & 0xF];
    text += Hex[c & 0xF];
}

template <class Number>
void AppendNumber(std::string& text, Number value) {
    // Room for the longest result, 20 characters for a 64-bit integer and 24 for a double in
    // shortest round-trip form, so the error code needs no check. That form drops a zero fraction:
    // 1.0 comes out as 1.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

}  // namespace

void JsonTextWriter::BeforeValue() {
    // Key has already placed the comma for this member, so its value only clears the flag.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (firstInContainer_.empty()) return;
    if (!firstInContainer_.back()) text_ += ',';
    firstInContainer_.back() = false;
}

void JsonTextWriter::BeginObject() {
    BeforeValue();
    text_ += '{';
    // Pushed after BeforeValue, which must still see the entry of the enclosing container.
    firstInContainer_.push_back(true);
}

void JsonTextWriter::EndObject() {
    text_ += '}';
    firstInContainer_.pop_back();
}

void JsonTextWriter::BeginArray() {
    BeforeValue();
    text_ += '[';
    firstInContainer_.push_back(true);
}

void JsonTextWriter::EndArray() {
    text_ += ']';
    firstInContainer_.pop_back();
}

void JsonTextWriter::Key(std::string_view name) {
    BeforeValue();
    AppendQuoted(name);
    text_ += ':';
    afterKey_ = true;
}

void JsonTextWriter::Null() {
    BeforeValue();
    text_ += "null";
}

void JsonTextWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
}

void JsonTextWriter::Int(std::int64_t value) {
    BeforeValue();
    AppendNumber(text_, value);
}

void JsonTextWriter::UInt(std::uint64_t value) {
    BeforeValue();
    AppendNumber(text_, value);
}

void JsonTextWriter::Double(double value) {
    // Checked before BeforeValue, so a rejected number leaves no stray comma behind.
    if (!std::isfinite(value)) throw JsonException("NaN and infinite numbers cannot be written");
    BeforeValue();
    AppendNumber(text_, value);
}

void JsonTextWriter::String(std::string_view value) {
    BeforeValue();
    AppendQuoted(value);
}

// Free-form values go through the same tokens, so numbers and strings look the same wherever
// they come from.
void JsonTextWriter::Value(const boost::json::value& value) {
    switch (value.kind()) {
        case boost::json::kind::null:
            Null();
            return;
        case boost::json::kind::bool_:
            Bool(value.get_bool());
            return;
        case boost::json::kind::int64:
            Int(value.get_int64());
            return;
        case boost::json::kind::uint64:
            UInt(value.get_uint64());
            return;
        case boost::json::kind::double_:
            Double(value.get_double());
            return;
        case boost::json::kind::string:
            String(value.get_string());
            return;
        case boost::json::kind::array:
            BeginArray();
            for (const boost::json::value& item : value.get_array()) Value(item);
            EndArray();
            return;
        case boost::json::kind::object:
            BeginObject();
            for (const auto& member : value.get_object()) {
                Key(member.key());
                Value(member.value());
            }
            EndObject();
            return;
    }
}

void JsonTextWriter::AppendQuoted(std::string_view value) {
    text_ += '"';
    std::size_t run = 0;  // start of the pending run of bytes that need no escaping
    std::size_t position = 0;
    while (position < value.size()) {
        const char c = value[position];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\') {
            ++position;
            continue;
        }
        if (byte >= 0x80) {
            // DecodeNext moves position past what it read. A U+FFFD that really stands in the text
            // takes three bytes (EF BF BD), so a replacement result with that advance stays in the
            // run.
            const std::size_t start = position;
            const bool valid = Utf8::DecodeNext(value, position) != Utf8::ReplacementCharacter ||
                               position - start == 3;
            if (valid) continue;
            // The rejected bytes lie between start and position: the old run ends before them and
            // the next begins after them.
            text_.append(value.substr(run, start - run));
            Utf8::Append(text_, Utf8::ReplacementCharacter);
            run = position;
            continue;
        }
        text_.append(value.substr(run, position - run));
        if (byte < 0x20) {
            AppendEscapedControl(text_, c);
        } else {
            text_ += '\\';
            text_ += c;
        }
        // The next run starts past this byte, which has already been written in escaped form.
        run = ++position;
    }
    text_.append(value.substr(run));
    text_ += '"';
}

}  // namespace Velmora::Runtime
