/*
 * Converts between UTF-8 bytes and code points. DecodeNext is the core: ShapeOf classifies the
 * lead byte, then the continuation bytes and the resulting value are checked, and IsValid and
 * ReplaceInvalid loop over it. Append is the inverse and also writes the replacement character for
 * ReplaceInvalid. DecodeNext moves the position forward by at least one byte, which is what ends
 * those loops.
 */
#include "runtime/text/Utf8.h"

namespace Velmora::Runtime {

namespace {

struct SequenceShape {
    std::size_t Length;
    char32_t LeadBits;
    char32_t Minimum;  // smallest code point this length may encode (rejects overlong forms)
};

// Length 0 marks a byte that cannot start a multi-byte sequence. C0 and C1 are excluded because
// they could only begin overlong forms, and F5 and above because they would exceed U+10FFFF.
constexpr SequenceShape ShapeOf(unsigned char lead) noexcept {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, lead & 0x1Fu, 0x80};
    if (lead >= 0xE0 && lead <= 0xEF) return {3, lead & 0x0Fu, 0x800};
    if (lead >= 0xF0 && lead <= 0xF4) return {4, lead & 0x07u, 0x10000};
    return {0, 0, 0};
}

}  // namespace

char32_t Utf8::DecodeNext(std::string_view text, std::size_t& position) noexcept {
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    const SequenceShape shape = ShapeOf(lead);
    // The length test must come before the loop below, which reads the continuation bytes without
    // checking bounds.
    if (shape.Length == 0 || position + shape.Length > text.size()) {
        ++position;
        return ReplacementCharacter;
    }
    char32_t codePoint = shape.LeadBits;
    for (std::size_t i = 1; i < shape.Length; ++i) {
        const char byte = text[position + i];
        if (!IsContinuationByte(byte)) {
            // Skips the lead byte alone, so the bytes after it are decoded afresh: E2 82 41 gives
            // U+FFFD, U+FFFD, 'A'.
            ++position;
            return ReplacementCharacter;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(byte) & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // Well-formed bytes can still carry a forbidden value: E0 80 80 is an overlong 0, ED A0 80 is
    // the surrogate D800, and F4 90 80 80 is 0x110000.
    if (codePoint < shape.Minimum || codePoint > 0x10FFFF || surrogate) {
        ++position;
        return ReplacementCharacter;
    }
    position += shape.Length;
    return codePoint;
}

bool Utf8::IsValid(std::string_view text) noexcept {
    std::size_t position = 0;
    while (position < text.size()) {
        if (static_cast<unsigned char>(text[position]) < 0x80) {
            ++position;
            continue;
        }
        const std::size_t start = position;
        // A genuine U+FFFD in the text is the three bytes EF BF BD, whereas a malformed byte
        // advances the position by one; the distance tells them apart.
        if (DecodeNext(text, position) == ReplacementCharacter && position - start != 3) {
            return false;
        }
    }
    return true;
}

std::string Utf8::ReplaceInvalid(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        const char32_t codePoint = DecodeNext(text, position);
        if (codePoint == ReplacementCharacter) {
            // A malformed byte grows from one byte to three, so the result can outgrow the
            // reserved size. A genuine U+FFFD is written back unchanged.
            Append(result, codePoint);
        } else {
            result.append(text.substr(start, position - start));
        }
    }
    return result;
}

void Utf8::Append(std::string& target, char32_t codePoint) {
    // Must precede the length choice, so that the substitute takes the three-byte branch.
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
        codePoint = ReplacementCharacter;
    }
    if (codePoint < 0x80) {
        target.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        // U+00E9 becomes C3 A9: the upper bits give 3, the lower six give 0x29.
        target.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        target.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        target.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        target.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        target.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        target.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        target.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        target.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        target.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace Velmora::Runtime
