#include "ui/answers/StreamingAnswerText.h"

#include <algorithm>

#include "runtime/text/Regex.h"
#include "runtime/text/RegexMatchTimeoutException.h"
#include "runtime/text/TextCompare.h"
#include "ui/answers/PatternLimits.h"

namespace Velmora::UI::Shared::Components::Chat {

using Runtime::Regex;
using Runtime::RegexOptions;

namespace {

constexpr std::string_view FenceOpening = "```workflow";
constexpr std::string_view FenceClosing = "\n```";
// The names in the order of the clean-ups' alternation, so that a capture names one of them.
constexpr std::array<std::string_view, 6> ElementNames = {"citation",  "cite",   "ref",
                                                          "reference", "source", "drug"};
constexpr RegexOptions Caseless = RegexOptions::IgnoreCase | RegexOptions::DotAll;

// The pieces of the clean-ups' patterns, anchored where the scan stands (\G), so that a name,
// a space or a letter means here exactly what it means there (letter case folded as the engine
// folds it, Unicode spaces).
const Regex& OpeningTag() {
    static const Regex pattern(R"(\G<(citation|cite|ref|reference|source|drug)\b)", Caseless,
                               PatternLimits::ServerText);
    return pattern;
}
const Regex& ClosingTag() {
    static const Regex pattern(R"(\G</(citation|cite|ref|reference|source|drug)\s*>)", Caseless,
                               PatternLimits::ServerText);
    return pattern;
}
const Regex& UnfinishedTagStart() {
    static const Regex pattern(R"(\G<[a-z/])", Caseless, PatternLimits::ServerText);
    return pattern;
}

// The index in ElementNames of a captured name: ASCII letters folded to lower case, and the
// long s, which the engine's case folding reads as 's'.
std::size_t NameIndex(std::string_view captured) {
    std::string folded;
    for (std::size_t i = 0; i < captured.size(); ++i) {
        char c = captured[i];
        if (c == '\xC5' && i + 1 < captured.size() && captured[i + 1] == '\xBF') {
            folded += 's';
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        folded += c;
    }
    return static_cast<std::size_t>(std::find(ElementNames.begin(), ElementNames.end(), folded) -
                                    ElementNames.begin());
}

}  // namespace

void StreamingAnswerText::Update(std::string_view text) {
    if (!ContinuesFrom(text)) Reset();
    const std::size_t scannedBefore = scanned_;
    std::size_t cleanLength = text.size();
    std::size_t finalLength = text.size();
    if (!raw_) {
        try {
            Scan(text);
            cleanLength = CleanLength(text);
            finalLength = std::max(committed_.Size(), FinalLength(text));
        } catch (const Runtime::RegexMatchTimeoutException&) {
            raw_ = true;
        }
    }
    if (raw_) {
        scanned_ = text.size();
        const std::size_t kept = std::min(CheckedBytes, scanned_);
        lastBytes_.assign(text.substr(scanned_ - kept, kept));
        cleanLength = finalLength = text.size();
    }
    FindMarker(text, scannedBefore);
    if (finalLength > committed_.Size())
        committed_.Append(text.substr(committed_.Size(), finalLength - committed_.Size()));
    const std::size_t from = committed_.Size();
    tail_.assign(text.substr(from, cleanLength > from ? cleanLength - from : 0));
}

bool StreamingAnswerText::ContinuesFrom(std::string_view text) const {
    if (text.size() < scanned_) return false;
    return text.substr(scanned_ - lastBytes_.size(), lastBytes_.size()) == lastBytes_;
}

void StreamingAnswerText::Reset() {
    *this = StreamingAnswerText(std::move(marker_));
}

// Looks only at what is new, with an overlap of the marker's length less one.
void StreamingAnswerText::FindMarker(std::string_view text, std::size_t scannedBefore) {
    if (markerFound_ || marker_.empty()) return;
    const std::size_t from =
        scannedBefore >= marker_.size() ? scannedBefore - marker_.size() + 1 : 0;
    markerFound_ = Runtime::TextCompare::Contains(text.substr(from), marker_,
                                                  Runtime::StringComparison::OrdinalIgnoreCase);
}

void StreamingAnswerText::Scan(std::string_view text) {
    for (std::size_t position = scanned_; position < text.size(); ++position) {
        const char c = text[position];
        if (c == '<') angleStarts_.push_back(position);
        if (c == '>' && !angleStarts_.empty()) CloseAngle(text, position);
        TrackFence(text, position);
    }
    ClassifyAngles(text);
    scanned_ = text.size();
    const std::size_t kept = std::min(CheckedBytes, scanned_);
    lastBytes_.assign(text.substr(scanned_ - kept, kept));
}

// The character after a '<' tells whether it may begin a tag; each '<' is looked at once its
// character has arrived whole (a delta may end inside one).
void StreamingAnswerText::ClassifyAngles(std::string_view text) {
    for (; !tagStart_ && classified_ < angleStarts_.size(); ++classified_) {
        const std::size_t next = angleStarts_[classified_] + 1;
        if (next >= text.size()) return;
        const auto lead = static_cast<unsigned char>(text[next]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (next + length > text.size()) return;
        if (BeginsTag(text, angleStarts_[classified_])) tagStart_ = angleStarts_[classified_];
    }
}

// A '>' completes every tag opened since the last one: the last one may close an element, and
// each may open one. A closing only closes what opened before this '>'.
void StreamingAnswerText::CloseAngle(std::string_view text, std::size_t position) {
    const std::string_view upToHere = text.substr(0, position + 1);
    const auto closing = ClosingTag().Match(upToHere, angleStarts_.back());
    if (closing.Success()) {
        const std::size_t name = NameIndex(closing.Group(1).Value);
        if (name == Drug) {
            if (!drugs_.empty() && drugs_.back().End == Open) drugs_.back().End = position + 1;
        } else if (name < CitationNames) {
            citations_[name].reset();
        }
    }
    for (std::size_t i = 0; i < angleStarts_.size(); ++i) {
        const std::size_t start = angleStarts_[i];
        const auto opening = OpeningTag().Match(upToHere, start);
        if (!opening.Success()) continue;
        const std::size_t name = NameIndex(opening.Group(1).Value);
        if (name == Drug) {
            if (drugs_.empty() || drugs_.back().End != Open)
                drugs_.push_back({start, position + 1});
        } else if (name < CitationNames && !citations_[name]) {
            // The '<' before this one, with nothing between them, is an unfinished tag of the
            // text cut here when it is followed by a letter or '/'.
            std::optional<std::size_t> before;
            if (i > 0 && BeginsTag(text.substr(0, start), angleStarts_[i - 1]))
                before = angleStarts_[i - 1];
            citations_[name] = OpenCitation{start, before};
        }
    }
    angleStarts_.clear();
    tagStart_.reset();
    classified_ = 0;
}

void StreamingAnswerText::TrackFence(std::string_view text, std::size_t position) {
    const std::size_t offset = position - lineStart_;
    if (linePending_) {
        if (offset >= FenceOpening.size() || text[position] != FenceOpening[offset]) {
            linePending_ = false;
        } else if (offset + 1 == FenceOpening.size()) {
            linePending_ = false;
            if (fences_.empty() || fences_.back().End != Open)
                fences_.push_back({lineStart_, position + 1});
        }
    }
    if (!fences_.empty() && fences_.back().End == Open &&
        position + 1 >= fences_.back().OpeningEnd + FenceClosing.size() &&
        text.substr(position + 1 - FenceClosing.size(), FenceClosing.size()) == FenceClosing)
        fences_.back().End = position + 1;
    if (text[position] == '\n') {
        lineStart_ = position + 1;
        linePending_ = true;
    }
}

// Whether the '<' at `position` is followed, inside `text`, by a letter or '/'.
bool StreamingAnswerText::BeginsTag(std::string_view text, std::size_t position) const {
    return UnfinishedTagStart().Match(text, position).Success();
}

// What a clean-up of workflow blocks or drug mentions leaves of a text of `length` bytes: it cuts
// at the first span that has not closed inside it, when that span's opening lies inside it.
std::size_t StreamingAnswerText::Cut(const std::vector<Span>& spans, std::size_t length) {
    const auto first = std::upper_bound(spans.begin(), spans.end(), length,
                                        [](std::size_t l, const Span& s) { return l < s.End; });
    return first != spans.end() && first->OpeningEnd <= length ? first->Start : length;
}

// The start of the first span that has not closed inside a text of `length` bytes, whether or
// not its opening lies inside it.
std::size_t StreamingAnswerText::EarliestAfter(const std::vector<Span>& spans, std::size_t length) {
    const auto first = std::upper_bound(spans.begin(), spans.end(), length,
                                        [](std::size_t l, const Span& s) { return l < s.End; });
    return first != spans.end() ? first->Start : length;
}

// The four clean-ups in order, each on what the one before left.
std::size_t StreamingAnswerText::CleanLength(std::string_view text) const {
    // 1: the earliest citation open now.
    const OpenCitation* cut = nullptr;
    for (const auto& citation : citations_)
        if (citation && (!cut || citation->Start < cut->Start)) cut = &*citation;
    // 2: the last '<' with no '<' or '>' after it, followed by a letter or '/'.
    std::size_t length = text.size();
    if (cut) {
        length = cut->UnfinishedTagBefore.value_or(cut->Start);
    } else if (!angleStarts_.empty() && BeginsTag(text, angleStarts_.back())) {
        length = angleStarts_.back();
    }
    // 3 and 4.
    length = Cut(fences_, length);
    return Cut(drugs_, length);
}

// A length no clean-up can cut below, now or after any later delta: where each clean-up could
// cut given what is open now, what may still open ('<' followed by a letter or '/' whose tag has
// not ended, a line that could still begin a workflow block), and the blocks and mentions a cut
// that early would leave unclosed.
std::size_t StreamingAnswerText::FinalLength(std::string_view text) const {
    std::size_t length = text.size();
    for (const auto& citation : citations_)
        if (citation)
            length = std::min(length, citation->UnfinishedTagBefore.value_or(citation->Start));
    if (tagStart_)
        length = std::min(length, *tagStart_);
    else if (classified_ < angleStarts_.size())
        length = std::min(length, angleStarts_[classified_]);
    length = std::min(length, EarliestAfter(fences_, length));
    if (linePending_) length = std::min(length, lineStart_);
    return std::min(length, EarliestAfter(drugs_, length));
}

}  // namespace Velmora::UI::Shared::Components::Chat
