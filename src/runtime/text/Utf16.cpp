/*
 * Measures and cuts UTF-8 text by UTF-16 units without converting it. The functions walk code
 * points from the start of the text and add up their units, so the cost grows with the distance
 * walked. AdvanceUnits turns a unit count into a byte position for ByteOffset and Truncate, and
 * Substring calls ByteOffset for its ends; UnitIndex walks the other way. No state is kept between
 * calls.
 */
#include "runtime/text/Utf16.h"

#include <stdexcept>

#include "runtime/text/Utf8.h"

namespace Velmora::Runtime {

namespace {

// Walks code points until `units` would be passed; returns the byte offset reached and the
// units counted up to it.
struct Position {
    std::size_t Byte = 0;
    std::size_t Units = 0;
};

Position AdvanceUnits(std::string_view text, std::size_t units) noexcept {
    Position at;
    while (at.Byte < text.size()) {
        std::size_t next = at.Byte;
        const char32_t codePoint = Utf8::DecodeNext(text, next);
        const std::size_t nextUnits = at.Units + Utf16::UnitsOf(codePoint);
        if (nextUnits > units) break;
        at = {next, nextUnits};
    }
    return at;
}

}  // namespace

std::size_t Utf16::Length(std::string_view text) noexcept {
    std::size_t units = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        // An ASCII byte is one code point and one unit, so it is counted without a call to the
        // decoder.
        if (static_cast<unsigned char>(text[position]) < 0x80) {
            ++position;
            ++units;
            continue;
        }
        units += UnitsOf(Utf8::DecodeNext(text, position));
    }
    return units;
}

std::size_t Utf16::ByteOffset(std::string_view text, std::size_t unitIndex) {
    const Position at = AdvanceUnits(text, unitIndex);
    // Falling short is an error only at the end of the text. For 'a' followed by U+1F600, index 2
    // stops at byte 1 of 5 and returns the start of the pair, while index 4 reaches byte 5 with 3
    // units and throws.
    if (at.Units < unitIndex && at.Byte == text.size()) {
        throw std::out_of_range("The UTF-16 index lies beyond the end of the text.");
    }
    return at.Byte;
}

std::size_t Utf16::UnitIndex(std::string_view text, std::size_t byteOffset) {
    if (byteOffset > text.size()) {
        throw std::out_of_range("The byte offset lies beyond the end of the text.");
    }
    std::size_t units = 0;
    std::size_t position = 0;
    while (position < byteOffset) {
        std::size_t next = position;
        const char32_t codePoint = Utf8::DecodeNext(text, next);
        // The offset lies inside this sequence, so its units are left out.
        if (next > byteOffset) break;
        units += UnitsOf(codePoint);
        position = next;
    }
    return units;
}

std::string Utf16::Substring(std::string_view text, std::size_t startUnit, std::size_t unitCount) {
    const std::size_t startByte = ByteOffset(text, startUnit);
    if (unitCount == ToEnd) return std::string(text.substr(startByte));
    // The sum is unsigned and wraps on overflow; without this test a huge count would become a
    // small end index in front of the start.
    if (startUnit + unitCount < startUnit) {
        throw std::out_of_range("The UTF-16 range lies beyond the end of the text.");
    }
    const std::size_t endByte = ByteOffset(text, startUnit + unitCount);
    return std::string(text.substr(startByte, endByte - startByte));
}

std::string Utf16::Truncate(std::string_view text, std::size_t maxUnits) {
    return std::string(text.substr(0, AdvanceUnits(text, maxUnits).Byte));
}

}  // namespace Velmora::Runtime
