#include "ui/answers/StreamingAnswerText.h"

#include <algorithm>

#include "runtime/text/TextCompare.h"
#include "ui/answers/StreamCleanup.h"

namespace Velmora::UI::Shared::Components::Chat {

namespace {

constexpr std::string_view FenceOpening = "```workflow";
constexpr std::string_view FenceClosing = "\n```";

bool IsNameByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '_' || byte >= 0x80;
}

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The element name right after `from`, lower-cased; `nonAscii` says whether it holds a byte the
// pattern's Unicode case folding could read as one of the cleaned names.
std::string ReadName(std::string_view text, std::size_t from, bool& nonAscii) {
    std::string name;
    nonAscii = false;
    for (std::size_t i = from; i < text.size() && IsNameByte(text[i]); ++i) {
        char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) nonAscii = true;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        name += c;
    }
    return name;
}

}  // namespace

void StreamingAnswerText::Update(std::string_view text) {
    if (!ContinuesFrom(text)) Reset();
    const std::size_t scannedBefore = scanned_;
    Scan(text);
    FindMarker(text, scannedBefore);
    if (quiet_ > committed_.Size())
        committed_.Append(text.substr(committed_.Size(), quiet_ - committed_.Size()));
    const std::size_t cleanLength = StreamCleanup::CleanLength(text, quiet_);
    tail_.assign(text.substr(quiet_, cleanLength - quiet_));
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
        ScanByte(text, position);
        if (!AnythingOpenAfter(position)) quiet_ = position + 1;
    }
    scanned_ = text.size();
    const std::size_t kept = std::min(CheckedBytes, scanned_);
    lastBytes_.assign(text.substr(scanned_ - kept, kept));
}

void StreamingAnswerText::ScanByte(std::string_view text, std::size_t position) {
    const char c = text[position];
    if (c == '<') angleStarts_.push_back(position);
    if (c == '>' && !angleStarts_.empty()) CloseAngle(text, position);
    TrackFence(text, position);
}

// A '>' completes every tag opened since the last one: each may open a cleaned element, and the
// last one may close one.
void StreamingAnswerText::CloseAngle(std::string_view text, std::size_t position) {
    const std::size_t last = angleStarts_.back();
    if (last + 1 < position && text[last + 1] == '/') {
        bool nonAscii = false;
        const std::string name = ReadName(text, last + 2, nonAscii);
        std::size_t after = last + 2 + name.size();
        while (after < position && IsAsciiSpace(text[after])) ++after;
        if (!nonAscii && after == position) openElements_.erase(name);
    }
    // Registered after the closing: a closing tag only closes what opened before this '>'.
    for (const std::size_t start : angleStarts_) {
        bool nonAscii = false;
        const std::string name = ReadName(text, start + 1, nonAscii);
        if (nonAscii)
            unknownElementOpen_ = true;
        else if (StreamCleanup::IsCleanedElementName(name))
            openElements_.try_emplace(name, start);
    }
    angleStarts_.clear();
}

void StreamingAnswerText::TrackFence(std::string_view text, std::size_t position) {
    const std::size_t offset = position - lineStart_;
    if (linePending_) {
        if (offset >= FenceOpening.size() || text[position] != FenceOpening[offset]) {
            linePending_ = false;
        } else if (offset + 1 == FenceOpening.size()) {
            linePending_ = false;
            if (!fenceStart_) fenceStart_ = lineStart_;
        }
    }
    if (fenceStart_ && position + 1 >= *fenceStart_ + FenceOpening.size() + FenceClosing.size() &&
        text.substr(position + 1 - FenceClosing.size(), FenceClosing.size()) == FenceClosing &&
        position + 1 - FenceClosing.size() >= *fenceStart_ + FenceOpening.size())
        fenceStart_.reset();
    if (text[position] == '\n') {
        lineStart_ = position + 1;
        linePending_ = true;
    }
}

// Whether something is open once the byte at `position` is scanned; a line that so far could
// begin a workflow fence counts once it has a byte.
bool StreamingAnswerText::AnythingOpenAfter(std::size_t position) const {
    return !angleStarts_.empty() || !openElements_.empty() || unknownElementOpen_ ||
           fenceStart_.has_value() || (linePending_ && lineStart_ <= position);
}

}  // namespace Velmora::UI::Shared::Components::Chat
