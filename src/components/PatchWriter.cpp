/*
 * Builds a render batch as one JSON text whose "p" array is flat: each operation is its number
 * followed by its operands, without brackets of its own. A reader must therefore know the operands
 * of every operation, and their order here is part of the protocol. Begin starts the text, the
 * operation methods append to it, and Finish closes it and hands it over. Commas depend on one
 * shared flag, so values must go through the helpers that maintain it.
 */
#include "components/PatchWriter.h"

#include <charconv>

#include "runtime/text/Utf8.h"

namespace Velmora::Components {

// Appends the value as a quoted JSON string, escaping what JSON requires and copying other valid
// text unchanged.
void AppendJsonString(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Room for the text and two quotes; escapes can still make the string grow further.
    out.reserve(out.size() + value.size() + 2);
    out.push_back('"');
    std::size_t i = 0;
    while (i < value.size()) {
        auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) {
            std::size_t start = i;
            // DecodeNext moves i past the whole sequence, which is why this branch continues
            // without reaching the ++i below.
            char32_t codePoint = Runtime::Utf8::DecodeNext(value, i);
            // These two separators are legal in JSON, but older JavaScript treats them as line
            // ends inside string literals.
            if (codePoint == U'\u2028' || codePoint == U'\u2029') {
                out += codePoint == U'\u2028' ? "\\u2028" : "\\u2029";
            } else if (codePoint == Runtime::Utf8::ReplacementCharacter) {
                // Bytes that do not decode become U+FFFD written as UTF-8, so the output stays
                // valid. A genuine U+FFFD in the input gives the same bytes.
                out += "\xEF\xBF\xBD";
            } else {
                out.append(value.substr(start, i - start));
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    out.push_back('"');
}

// Resets all state, so a writer can be used again after Finish has moved its text out.
void PatchWriter::Begin(std::uint64_t batchId) {
    text_.clear();
    text_ += R"({"k":"batch","id":)";
    text_ += std::to_string(batchId);
    text_ += R"(,"p":[)";
    needsSeparator_ = false;
    operations_ = 0;
}

// Any array opened by BeginInsert must be closed first, or the brackets will not balance. Begin
// must come before further writing.
std::string PatchWriter::Finish() {
    text_ += "]}";
    return std::move(text_);
}

// Called before each value: the first in an array gets no comma, and each later one does. Writing
// 4, 7, 9 gives 4,7,9.
void PatchWriter::Separator() {
    if (needsSeparator_) text_.push_back(',');
    needsSeparator_ = true;
}

// Counts operations, including those written inside an insert.
void PatchWriter::Op(PatchOp op) {
    Number(static_cast<std::uint64_t>(op));
    ++operations_;
}

void PatchWriter::OpenArray() {
    Separator();
    text_.push_back('[');
    // The comma belongs before the bracket; the first value inside must not have one.
    needsSeparator_ = false;
}

void PatchWriter::CloseArray() {
    text_.push_back(']');
    // The closed array is itself a value of the enclosing one, so what follows needs a comma even
    // if the array was empty. This also lets arrays nest without a stack of flags.
    needsSeparator_ = true;
}

void PatchWriter::Number(std::uint64_t value) {
    Separator();
    // The largest 64-bit value has 20 digits, so the conversion always fits.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
}

void PatchWriter::String(std::string_view value) {
    Separator();
    AppendJsonString(text_, value);
}

void PatchWriter::Bool(bool value) {
    Separator();
    text_ += value ? "true" : "false";
}

void PatchWriter::Remove(std::uint64_t first, std::uint64_t last) {
    Op(PatchOp::Remove);
    Number(first);
    Number(last);
}

void PatchWriter::Move(std::uint64_t first, std::uint64_t last, std::uint64_t parent,
                       std::uint64_t before) {
    Op(PatchOp::Move);
    Number(first);
    Number(last);
    Number(parent);
    Number(before);
}

void PatchWriter::SetAttribute(std::uint64_t node, std::string_view name, std::string_view value) {
    Op(PatchOp::SetAttribute);
    Number(node);
    String(name);
    String(value);
}

void PatchWriter::RemoveAttribute(std::uint64_t node, std::string_view name) {
    Op(PatchOp::RemoveAttribute);
    Number(node);
    String(name);
}

// Carries only the added text, so the result depends on the value the page already holds; order
// among patches matters.
void PatchWriter::AppendAttribute(std::uint64_t node, std::string_view name,
                                  std::string_view suffix) {
    Op(PatchOp::AppendAttribute);
    Number(node);
    String(name);
    String(suffix);
}

void PatchWriter::SetText(std::uint64_t node, std::string_view text) {
    Op(PatchOp::SetText);
    Number(node);
    String(text);
}

void PatchWriter::AppendText(std::uint64_t node, std::string_view suffix) {
    Op(PatchOp::AppendText);
    Number(node);
    String(suffix);
}

void PatchWriter::SetProperty(std::uint64_t node, std::string_view name, std::string_view value) {
    Op(PatchOp::SetProperty);
    Number(node);
    String(name);
    String(value);
}

void PatchWriter::SetProperty(std::uint64_t node, std::string_view name, bool value) {
    Op(PatchOp::SetProperty);
    Number(node);
    String(name);
    // Written as a JSON true or false, unlike the overload above, which writes a quoted string.
    Bool(value);
}

void PatchWriter::AttachHandler(std::uint64_t node, std::string_view eventType,
                                std::uint64_t handler, std::uint8_t flags) {
    Op(PatchOp::AttachHandler);
    Number(node);
    String(eventType);
    Number(handler);
    // Widened to a 64-bit number, so the flags appear as digits rather than as a character.
    Number(flags);
}

void PatchWriter::DetachHandler(std::uint64_t node, std::string_view eventType) {
    Op(PatchOp::DetachHandler);
    Number(node);
    String(eventType);
}

void PatchWriter::SetTitle(std::string_view title) {
    Op(PatchOp::SetTitle);
    String(title);
}

// Leaves an array open after the two ids. Everything written until EndInsert lands inside it, so
// each call needs its matching EndInsert.
void PatchWriter::BeginInsert(std::uint64_t parent, std::uint64_t before) {
    Op(PatchOp::Insert);
    Number(parent);
    Number(before);
    OpenArray();
}

void PatchWriter::EndInsert() {
    CloseArray();
}

}  // namespace Velmora::Components
