#include "ui/answers/StudyCardParser.h"

#include <array>
#include <chrono>
#include <limits>

#include "runtime/text/Regex.h"
#include "runtime/text/RegexMatchTimeoutException.h"
#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "runtime/text/Utf16.h"

namespace Velmora::UI::Shared::Helpers {

using Runtime::Regex;
using Runtime::RegexMatch;
using Runtime::RegexOptions;
using Runtime::TextTrim;
using Runtime::Utf16;

namespace {

// The labels of the supported languages (docs/decisions.md, study-card labels). Question labels
// are every label that is not an answer label.
constexpr std::array<std::string_view, 5> QuestionWords = {"question", "pregunta", "pergunta",
                                                           "domanda", "سؤال"};
constexpr std::array<std::string_view, 5> AnswerWords = {"answer", "respuesta", "resposta",
                                                         "risposta", "جواب"};
constexpr std::array<std::string_view, 3> QuestionLetters = {"q", "p", "d"};
constexpr std::array<std::string_view, 2> AnswerLetters = {"a", "r"};
constexpr std::array<std::string_view, 2> QuestionCharacters = {"问", "問"};
constexpr std::string_view AnswerCharacter = "答";

constexpr std::string_view EmphasisDelimiter = "**";
constexpr std::string_view TidyReplacement = "\n\n";
// The work limit of each pattern's match; a parse that reaches it yields no cards.
constexpr std::chrono::milliseconds MarkerTimeout{1000};

// Separators after a label and its number: colon (also full-width), full stop, closing
// parenthesis and dashes.
constexpr std::string_view Separator = "[:：.)\\-–—]";

// A label with each ASCII letter as an explicit [xX] class inside a case-sensitive group, so
// that case folding never lets a non-ASCII letter (long s, Kelvin sign) stand for an ASCII one.
std::string AsciiCaselessLiteral(std::string_view label) {
    std::string pattern = "(?-i:";
    for (char c : label) {
        if (c >= 'a' && c <= 'z') {
            pattern += '[';
            pattern += c;
            pattern += static_cast<char>(c - 'a' + 'A');
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern + ")";
}

std::string LabelAlternation() {
    std::string alternation;
    auto add = [&](std::string_view label) {
        if (!alternation.empty()) alternation += '|';
        alternation += AsciiCaselessLiteral(label);
    };
    // Words first, so that "Question" is not taken as the letter q.
    for (auto word : QuestionWords) add(word);
    for (auto word : AnswerWords) add(word);
    for (auto letter : QuestionLetters) add(letter);
    for (auto letter : AnswerLetters) add(letter);
    for (auto character : QuestionCharacters) add(character);
    add(AnswerCharacter);
    return alternation;
}

// A marker stands at the start of a line: optional heading hashes, bullet, quote sign or list
// number; an optional bold pair around the label and number; a separator inside or after the
// pair. Every run is possessive and no two runs can take the same character, so the work per
// line start stays linear.
std::string MarkerPatternText() {
    const std::string separator(Separator);
    return "^[ \\t]*+"
           "(?:(?<prefix>#{1,6}+|[-+•>]|\\*(?=[ \\t])|[0-9]{1,3}+[.)])[ \\t]*+)?"
           "(?<open>\\*\\*|__)?"
           "(?<label>" +
           LabelAlternation() +
           ")(?![\\p{L}\\p{M}])"
           "[ \\t]*+(?<number>[0-9٠-٩]++)?"
           "(?(<open>)(?:[ \\t]*+(?<inner>" +
           separator +
           "))?)"
           "(?<close>\\k<open>)?"
           "(?(<inner>)|(?:[ \\t]*+(?<outer>" +
           separator + "))?)";
}

const Regex& MarkerPattern() {
    static const Regex pattern(
        MarkerPatternText(),
        RegexOptions::IgnoreCase | RegexOptions::Multiline | RegexOptions::Compiled, MarkerTimeout);
    return pattern;
}

// Leftovers at the ends of a segment: a separator the marker did not take, and a horizontal
// rule or a lone heading or bullet sign on the segment's last line (decoration of the next
// marker's line).
const Regex& StripPattern() {
    static const Regex pattern(
        "\\A[:：]++|\\n[ \\t]*+(?:(?:[-*_][ \\t]*+){3,}+|#{1,6}+|[-+>])[ \\t]*+\\z",
        RegexOptions::Compiled, MarkerTimeout);
    return pattern;
}

// Runs of blank lines shrink to one blank line.
const Regex& TidyPattern() {
    static const Regex pattern("\\n(?:[ \\t]*+\\n){2,}+", RegexOptions::Compiled, MarkerTimeout);
    return pattern;
}

// Decimal digits (ASCII or Arabic-Indic) as a 32-bit number; nothing when it does not fit.
std::optional<std::int32_t> ReadNumber(std::string_view digits) {
    constexpr std::string_view ArabicIndicZero = "٠";
    std::int64_t value = 0;
    for (std::size_t i = 0; i < digits.size();) {
        int digit = 0;
        if (digits[i] >= '0' && digits[i] <= '9') {
            digit = digits[i] - '0';
            ++i;
        } else {
            // U+0660..U+0669 are D9 A0..D9 A9 in UTF-8.
            digit = static_cast<unsigned char>(digits[i + 1]) -
                    static_cast<unsigned char>(ArabicIndicZero[1]);
            i += 2;
        }
        value = value * 10 + digit;
        if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

bool IsAccepted(const RegexMatch& match) {
    const bool wordLabel = Utf16::Length(match.Group("label").Value) > 1;
    const bool numbered = match.Group("number").Success;
    const bool enclosed = match.Group("open").Success && match.Group("close").Success;
    const bool inner = match.Group("inner").Success;
    const bool separated = inner || match.Group("outer").Success;
    const bool prefixed = match.Group("prefix").Success;
    if (wordLabel) return numbered ? enclosed || (separated && prefixed) : enclosed;
    if (numbered) return separated && (prefixed || (enclosed && inner));
    return enclosed && separated && (prefixed || inner);
}

std::string NormaliseLineEnds(std::string_view text) {
    std::string normalised;
    normalised.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            normalised += text[i];
            continue;
        }
        normalised += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return normalised;
}

// Turns UTF-16 positions that only grow into byte offsets with one pass over the text.
class ByteCursor {
public:
    explicit ByteCursor(std::string_view text) : text_(text) {}

    std::size_t ByteOf(std::int32_t unit) {
        const auto target = static_cast<std::size_t>(unit);
        byte_ += Utf16::ByteOffset(text_.substr(byte_), target - unit_);
        unit_ = target;
        return byte_;
    }

private:
    std::string_view text_;
    std::size_t byte_ = 0;
    std::size_t unit_ = 0;
};

// Turns byte offsets that only grow into UTF-16 positions.
class UnitCursor {
public:
    explicit UnitCursor(std::string_view text) : text_(text) {}

    std::int32_t UnitOf(std::size_t byte) {
        unit_ += Utf16::Length(text_.substr(byte_, byte - byte_));
        byte_ = byte;
        return static_cast<std::int32_t>(unit_);
    }

private:
    std::string_view text_;
    std::size_t byte_ = 0;
    std::size_t unit_ = 0;
};

}  // namespace

std::vector<StudyCardParser::StudyCard> StudyCardParser::Parse(
    const std::optional<std::string>& text) {
    if (!text) return {};
    return Parse(std::string_view(*text));
}

std::vector<StudyCardParser::StudyCard> StudyCardParser::Parse(std::string_view text) {
    if (TextTrim::IsNullOrWhiteSpace(text)) return {};
    const std::string normalised = NormaliseLineEnds(text);

    std::vector<Marker> markers;
    try {
        markers = CollectMarkers(normalised);
    } catch (const Runtime::RegexMatchTimeoutException&) {
        return {};
    }
    if (markers.size() < 2) return {};

    // Markers come in text order, so their ends only grow: one pass finds every byte offset.
    std::vector<std::size_t> startBytes;
    std::vector<std::size_t> endBytes;
    ByteCursor cursor(normalised);
    for (const auto& marker : markers) {
        startBytes.push_back(cursor.ByteOf(marker.Start));
        endBytes.push_back(cursor.ByteOf(marker.End));
    }
    const std::string_view all(normalised);

    std::vector<StudyCard> cards;
    try {
        BuildCards(markers, startBytes, endBytes, all, cards);
    } catch (const Runtime::RegexMatchTimeoutException&) {
        return {};  // the text shows as it stands, without cards
    }
    return cards;
}

void StudyCardParser::BuildCards(const std::vector<Marker>& markers,
                                 const std::vector<std::size_t>& startBytes,
                                 const std::vector<std::size_t>& endBytes, std::string_view all,
                                 std::vector<StudyCard>& cards) {
    auto slice = [&](std::size_t from, std::size_t to) { return all.substr(from, to - from); };
    for (std::size_t i = 0; i < markers.size();) {
        if (markers[i].Kind != MarkerKind::Question || i + 1 >= markers.size() ||
            markers[i + 1].Kind != MarkerKind::Answer) {
            ++i;
            continue;
        }
        const std::size_t nextStart = i + 2 < markers.size() ? startBytes[i + 2] : all.size();
        std::string question = CleanSegment(slice(endBytes[i], startBytes[i + 1]));
        std::string answer = CleanSegment(slice(endBytes[i + 1], nextStart));
        if (question.empty() || answer.empty()) {
            ++i;
            continue;
        }
        cards.push_back({std::move(question), std::move(answer)});
        i += 2;
    }
}

std::vector<StudyCardParser::Marker> StudyCardParser::CollectMarkers(const std::string& text) {
    std::vector<Marker> markers;
    std::int32_t questionCount = 0;
    bool questionOpen = false;
    UnitCursor cursor(text);

    for (const auto& match : MarkerPattern().Matches(text)) {
        if (!IsAccepted(match)) continue;
        const auto& numberGroup = match.Group("number");
        std::optional<std::int32_t> number;
        if (numberGroup.Success) {
            number = ReadNumber(numberGroup.Value);
            if (!number) continue;  // too long to be a card number: plain text
        }
        const MarkerKind kind = Classify(match.Group("label").Value);
        const std::int32_t start = cursor.UnitOf(match.Index());
        const std::int32_t end = cursor.UnitOf(match.Index() + match.Length());

        if (kind == MarkerKind::Question) {
            const std::int32_t expected = questionCount + 1;
            if (number && *number != expected) continue;
            if (questionOpen) markers.pop_back();
            markers.push_back({MarkerKind::Question, number, start, end});
            questionOpen = true;
            questionCount = expected;
            continue;
        }
        if (!questionOpen) continue;
        const auto& openNumber = markers.back().Number;
        if (number && openNumber && *number != *openNumber) continue;
        markers.push_back({MarkerKind::Answer, number, start, end});
        questionOpen = false;
    }
    if (questionOpen) markers.pop_back();
    return markers;
}

StudyCardParser::MarkerKind StudyCardParser::Classify(std::string_view label) {
    const std::string lower = Runtime::TextCompare::ToLowerInvariant(label);
    if (lower == AnswerCharacter) return MarkerKind::Answer;
    for (auto letter : AnswerLetters)
        if (lower == letter) return MarkerKind::Answer;
    for (auto word : AnswerWords)
        if (lower == word) return MarkerKind::Answer;
    return MarkerKind::Question;
}

std::string StudyCardParser::CleanSegment(std::string_view segment) {
    std::string text = TextTrim::Trim(segment);
    if (text.empty()) return text;
    text = TextTrim::Trim(StripPattern().Replace(text, ""));

    if (text.ends_with(EmphasisDelimiter) && CountOccurrences(text, EmphasisDelimiter) % 2 == 1)
        text = TextTrim::TrimEnd(std::string_view(text).substr(0, text.size() - 2));
    if (text.starts_with(EmphasisDelimiter) && CountOccurrences(text, EmphasisDelimiter) % 2 == 1)
        text = TextTrim::TrimStart(std::string_view(text).substr(2));

    return TextTrim::Trim(TidyPattern().Replace(text, TidyReplacement));
}

int StudyCardParser::CountOccurrences(std::string_view text, std::string_view needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

}  // namespace Velmora::UI::Shared::Helpers
