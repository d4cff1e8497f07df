/*
 * Compares, searches and case-maps UTF-8 text, mostly by decoding it one code point at a time.
 * Ignoring case means comparing characters after UpperInvariant. Forward searches go through
 * Finder, which on construction picks a plain byte search, a byte-window scan for ASCII, or a scan
 * over folded copies that remember byte offsets. Its Next returns the byte range of a match, and
 * Replace passes the end of each match back in as the next start. Ranges refer to the original
 * text, because folding can change how many bytes a character takes.
 */
#include "runtime/text/TextCompare.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "runtime/text/Utf8.h"

namespace Velmora::Runtime {

namespace {

constexpr char32_t DotlessSmallI = U'\u0131';
constexpr char32_t DottedCapitalI = U'\u0130';
constexpr char32_t LongS = U'\u017F';
constexpr char32_t KelvinSign = U'\u212A';

char32_t UpperInvariant(char32_t c) noexcept {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (c == DotlessSmallI || c == LongS) return c;
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

char32_t LowerInvariant(char32_t c) noexcept {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Lowering has its own two exceptions: İ would otherwise become i, and the Kelvin sign k.
    if (c == DottedCapitalI || c == KelvinSign) return c;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

bool IsAscii(std::string_view text) noexcept {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The leading UTF-16 unit of a code point: enough to order two different code points the way
// their UTF-16 forms order, unless both lie beyond U+FFFF, when plain order agrees anyway.
char32_t LeadingUnit(char32_t c) noexcept {
    // For U+1F600, 0xF600 >> 10 is 0x3D, which gives 0xD83D; that is below 0xE000, so the
    // character sorts before U+E000.
    return c > 0xFFFF ? 0xD800 + ((c - 0x10000) >> 10) : c;
}

int CompareCodePoints(char32_t left, char32_t right) noexcept {
    if (left == right) return 0;
    // Two characters beyond U+FFFF can share a leading unit, as U+1F600 and U+1F601 both give
    // 0xD83D, so such a pair is compared by its full values.
    const bool bothSupplementary = left > 0xFFFF && right > 0xFFFF;
    const char32_t l = bothSupplementary ? left : LeadingUnit(left);
    const char32_t r = bothSupplementary ? right : LeadingUnit(right);
    if (l == r) return left < right ? -1 : 1;  // same leading unit: a BMP unit vs a pair
    return l < r ? -1 : 1;
}

int CompareFolded(std::string_view left, std::string_view right, bool ignoreCase) noexcept {
    std::size_t l = 0;
    std::size_t r = 0;
    // Each side advances by its own character length, so texts of different byte sizes can still
    // be equal when case is ignored: ⱥ takes three bytes and its capital Ⱥ two.
    while (l < left.size() && r < right.size()) {
        char32_t a = Utf8::DecodeNext(left, l);
        char32_t b = Utf8::DecodeNext(right, r);
        if (ignoreCase) {
            a = UpperInvariant(a);
            b = UpperInvariant(b);
        }
        if (const int order = CompareCodePoints(a, b); order != 0) return order;
    }
    // One text has run out with no difference found, so the one with characters left sorts after:
    // "ab" comes before "abc".
    if (l < left.size()) return 1;
    if (r < right.size()) return -1;
    return 0;
}

// Text decoded into upper-cased code points, each with the byte offset where it starts; one
// extra entry marks the end of the text.
struct FoldedText {
    std::vector<char32_t> CodePoints;
    std::vector<std::size_t> Offsets;
};

FoldedText Fold(std::string_view text) {
    FoldedText folded;
    folded.CodePoints.reserve(text.size());
    folded.Offsets.reserve(text.size() + 1);
    std::size_t position = 0;
    while (position < text.size()) {
        folded.Offsets.push_back(position);
        folded.CodePoints.push_back(UpperInvariant(Utf8::DecodeNext(text, position)));
    }
    // With n characters this is Offsets[n], so a match that reaches the end of the text, or an
    // empty value found there, still has an offset to read.
    folded.Offsets.push_back(text.size());
    return folded;
}

// The caller must make sure that index plus the length of value stays within text, as no bounds
// are checked here. An empty value matches at any such index.
bool MatchesAt(const FoldedText& text, std::size_t index, const FoldedText& value) noexcept {
    for (std::size_t i = 0; i < value.CodePoints.size(); ++i) {
        if (text.CodePoints[index + i] != value.CodePoints[i]) return false;
    }
    return true;
}

// A byte range in the original text, with End exclusive. Start equal to NotFound means that
// nothing matched.
struct Match {
    std::size_t Start = TextCompare::NotFound;
    std::size_t End = TextCompare::NotFound;
};

Match FindIgnoreCase(const FoldedText& text, const FoldedText& value, std::size_t startByte) {
    const std::size_t count = value.CodePoints.size();
    // Finds the first character that starts at or after startByte, so an offset inside a
    // multi-byte character moves on to the next character.
    const auto first = std::lower_bound(text.Offsets.begin(), text.Offsets.end(), startByte);
    for (auto i = static_cast<std::size_t>(first - text.Offsets.begin());
         i + count <= text.CodePoints.size(); ++i) {
        // Character indexes become byte offsets here: "éa" has the offsets 0, 2, 3, so "A" matches
        // at index 1 and gives the range 2 to 3.
        if (MatchesAt(text, i, value)) return {text.Offsets[i], text.Offsets[i + count]};
    }
    return {};
}

// Bytes of `text` that match the whole of `prefix`, or NotFound.
std::size_t MatchedPrefixBytes(std::string_view text, std::string_view prefix) noexcept {
    std::size_t t = 0;
    std::size_t p = 0;
    // The loop ends when the prefix is used up, so an empty prefix matches with 0 bytes. The count
    // returned is measured in text and can differ from prefix.size().
    while (p < prefix.size()) {
        if (t == text.size()) return TextCompare::NotFound;
        if (UpperInvariant(Utf8::DecodeNext(text, t)) !=
            UpperInvariant(Utf8::DecodeNext(prefix, p))) {
            return TextCompare::NotFound;
        }
    }
    return t;
}

Match FindOrdinal(std::string_view text, std::string_view value, std::size_t startByte) {
    const std::size_t start = text.find(value, startByte);
    if (start == std::string_view::npos) return {};
    return {start, start + value.size()};
}

// Both texts ASCII: case folding keeps every length, so bytes compare one to one.
Match FindAsciiIgnoreCase(std::string_view text, std::string_view value, std::size_t startByte) {
    for (std::size_t i = startByte; i + value.size() <= text.size(); ++i) {
        if (CompareFolded(text.substr(i, value.size()), value, true) == 0) {
            return {i, i + value.size()};
        }
    }
    return {};
}

// The search for one comparison, set up once for repeated calls on the same texts.
class Finder {
public:
    // Only views of the two texts are kept, so their characters must outlive the Finder.
    Finder(std::string_view text, std::string_view value, StringComparison comparison)
        : text_(text), value_(value) {
        if (comparison == StringComparison::Ordinal) {
            mode_ = Mode::Ordinal;
        } else if (IsAscii(text) && IsAscii(value)) {
            mode_ = Mode::AsciiIgnoreCase;
        } else {
            // Both texts are folded once here, so repeated calls to Next only scan. One non-ASCII
            // byte in either text is enough to need this mode.
            mode_ = Mode::Folded;
            folded_ = Fold(text);
            needle_ = Fold(value);
        }
    }

    Match Next(std::size_t startByte) const {
        // Besides rejecting a start past the end, this keeps i + value.size() in the ASCII scan
        // from wrapping around for a huge startByte such as NotFound.
        if (startByte > text_.size()) return {};
        switch (mode_) {
            case Mode::Ordinal:
                return FindOrdinal(text_, value_, startByte);
            case Mode::AsciiIgnoreCase:
                return FindAsciiIgnoreCase(text_, value_, startByte);
            case Mode::Folded:
                return FindIgnoreCase(folded_, needle_, startByte);
        }
        return {};
    }

private:
    enum class Mode { Ordinal, AsciiIgnoreCase, Folded };

    std::string_view text_;
    std::string_view value_;
    Mode mode_ = Mode::Ordinal;
    FoldedText folded_;
    FoldedText needle_;
};

std::string MapCase(std::string_view text, char32_t (*map)(char32_t)) {
    std::string result;
    // This is only a first estimate; the result grows if mapped characters need more bytes.
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) Utf8::Append(result, map(Utf8::DecodeNext(text, position)));
    return result;
}

}  // namespace

bool TextCompare::Equals(std::string_view left, std::string_view right,
                         StringComparison comparison) {
    if (comparison == StringComparison::Ordinal) return left == right;
    return CompareFolded(left, right, true) == 0;
}

int TextCompare::Compare(std::string_view left, std::string_view right,
                         StringComparison comparison) {
    // Ordinal order is decoded too, since comparing raw UTF-8 bytes would put characters beyond
    // U+FFFF after U+E000..U+FFFF.
    return CompareFolded(left, right, comparison == StringComparison::OrdinalIgnoreCase);
}

bool TextCompare::StartsWith(std::string_view text, std::string_view prefix,
                             StringComparison comparison) {
    if (comparison == StringComparison::Ordinal) return text.starts_with(prefix);
    return MatchedPrefixBytes(text, prefix) != NotFound;
}

bool TextCompare::EndsWith(std::string_view text, std::string_view suffix,
                           StringComparison comparison) {
    if (comparison == StringComparison::Ordinal) return text.ends_with(suffix);
    const FoldedText folded = Fold(text);
    const FoldedText needle = Fold(suffix);
    // The suffix is placed by counting characters, because its byte length may differ from that of
    // the matching end of the text. The size check must come first, or the subtraction below would
    // wrap.
    const std::size_t count = needle.CodePoints.size();
    return count <= folded.CodePoints.size() &&
           MatchesAt(folded, folded.CodePoints.size() - count, needle);
}

bool TextCompare::Contains(std::string_view text, std::string_view value,
                           StringComparison comparison) {
    return IndexOf(text, value, comparison) != NotFound;
}

std::size_t TextCompare::IndexOf(std::string_view text, std::string_view value,
                                 StringComparison comparison, std::size_t startByte) {
    return Finder(text, value, comparison).Next(startByte).Start;
}

std::size_t TextCompare::LastIndexOf(std::string_view text, std::string_view value,
                                     StringComparison comparison) {
    if (comparison == StringComparison::Ordinal) return text.rfind(value);
    const FoldedText folded = Fold(text);
    const FoldedText needle = Fold(value);
    const std::size_t count = needle.CodePoints.size();
    if (count > folded.CodePoints.size()) return NotFound;
    // The test runs before the decrement, so the unsigned index stops cleanly after 0. With 5
    // characters and a value of 2, i takes 3, 2, 1, 0; an empty value starts at the end entry of
    // Offsets.
    for (std::size_t i = folded.CodePoints.size() - count + 1; i-- > 0;) {
        if (MatchesAt(folded, i, needle)) return folded.Offsets[i];
    }
    return NotFound;
}

std::string TextCompare::Replace(std::string_view text, std::string_view oldValue,
                                 std::string_view newValue, StringComparison comparison) {
    // An empty value would match with End equal to Start, and the loop below would never advance.
    if (oldValue.empty()) throw std::invalid_argument("The text to replace must not be empty.");
    const Finder finder(text, oldValue, comparison);
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    // Searching on from match.End keeps matches apart and never rescans inserted text: replacing
    // "aa" by "b" in "aaa" matches bytes 0 to 2 and gives "ba".
    for (Match match = finder.Next(0); match.Start != NotFound; match = finder.Next(match.End)) {
        result.append(text.substr(copied, match.Start - copied)).append(newValue);
        copied = match.End;
    }
    result.append(text.substr(copied));
    return result;
}

std::string TextCompare::ToUpperInvariant(std::string_view text) {
    return MapCase(text, UpperInvariant);
}

std::string TextCompare::ToLowerInvariant(std::string_view text) {
    return MapCase(text, LowerInvariant);
}

}  // namespace Velmora::Runtime
