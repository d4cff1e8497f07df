/*
 * Trims text by whole code points, so a multi-byte character is kept or removed as a unit. The
 * public overloads differ only in which ends they cut and which test they pass to Cut, either
 * white space or membership in a given set. Cut finds the start of the kept part first, then its
 * end from there, and copies that range into a new string.
 */
#include "runtime/text/TextTrim.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "runtime/text/Utf8.h"

namespace Velmora::Runtime {

namespace {

using CharacterTest = std::function<bool(char32_t)>;

std::size_t StartOfKept(std::string_view text, const CharacterTest& trimmed) {
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t next = position;
        // Decoding advances next, not position, so on a break position still points at the first
        // character to keep.
        if (!trimmed(Utf8::DecodeNext(text, next))) break;
        position = next;
    }
    return position;
}

// End of the kept part: the byte after its last character that is not trimmed.
std::size_t EndOfKept(std::string_view text, std::size_t start, const CharacterTest& trimmed) {
    // If every character is trimmed, end stays at start and the kept part is empty. For "a b " it
    // moves to 1, then to 3, so the inner space survives.
    std::size_t end = start;
    std::size_t position = start;
    while (position < text.size()) {
        const char32_t codePoint = Utf8::DecodeNext(text, position);
        if (!trimmed(codePoint)) end = position;
    }
    return end;
}

std::string Cut(std::string_view text, bool start, bool end, const CharacterTest& trimmed) {
    const std::size_t first = start ? StartOfKept(text, trimmed) : 0;
    // Scanning from first guarantees last >= first, so the length below cannot wrap even when
    // nothing is kept.
    const std::size_t last = end ? EndOfKept(text, first, trimmed) : text.size();
    return std::string(text.substr(first, last - first));
}

CharacterTest InSet(std::string_view characters) {
    std::vector<char32_t> set;
    std::size_t position = 0;
    while (position < characters.size()) set.push_back(Utf8::DecodeNext(characters, position));
    // The returned test owns the decoded set, so it does not depend on characters staying alive.
    // An empty set trims nothing.
    return [set = std::move(set)](char32_t c) {
        return std::find(set.begin(), set.end(), c) != set.end();
    };
}

const CharacterTest& WhiteSpace() {
    // Built on first use and shared by later calls; initialisation of a local static is
    // thread-safe.
    static const CharacterTest test = [](char32_t c) { return TextTrim::IsWhiteSpace(c); };
    return test;
}

}  // namespace

bool TextTrim::IsWhiteSpace(char32_t c) noexcept {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    // Together with the line above this settles ASCII early, so the longer list is tested only
    // from U+0085 on.
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool TextTrim::IsNullOrWhiteSpace(std::string_view text) noexcept {
    std::size_t position = 0;
    while (position < text.size()) {
        if (!IsWhiteSpace(Utf8::DecodeNext(text, position))) return false;
    }
    return true;
}

std::string TextTrim::Trim(std::string_view text) {
    return Cut(text, true, true, WhiteSpace());
}
std::string TextTrim::TrimStart(std::string_view text) {
    return Cut(text, true, false, WhiteSpace());
}
std::string TextTrim::TrimEnd(std::string_view text) {
    return Cut(text, false, true, WhiteSpace());
}

std::string TextTrim::Trim(std::string_view text, std::string_view characters) {
    return Cut(text, true, true, InSet(characters));
}
std::string TextTrim::TrimStart(std::string_view text, std::string_view characters) {
    return Cut(text, true, false, InSet(characters));
}
std::string TextTrim::TrimEnd(std::string_view text, std::string_view characters) {
    return Cut(text, false, true, InSet(characters));
}

}  // namespace Velmora::Runtime
