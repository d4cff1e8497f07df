#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/AppendOnlyText.h"

namespace Velmora::UI::Shared::Components::Chat {

// The cleaned text of an answer that streams in (StreamCleanup::Clean of the whole text), at a
// cost per delta that does not grow with the answer, whatever the answer holds.
//
// The four clean-ups each remove a fragment that runs to the end of the text, each on the result
// of the one before: an open citation, an unfinished tag, an unclosed workflow block, an open
// drug mention. A forward scan over each new delta keeps what decides them: the citations open
// now, the tags whose '>' has not arrived, and every workflow block and drug mention with the
// place it closed. From these the cleaned length follows in a few lookups, without searching the
// text again; an early citation that never closes costs nothing more per delta than any other.
// The scan also keeps the last point before which no clean-up can cut, now or after any later
// delta: the text up to it is final and goes into an AppendOnlyText (sent to the page by
// appends), the rest of the cleaned text is the tail. Committed() + Tail() is always
// StreamCleanup::Clean(text). Texts are UTF-8, as every text of a message is.
class StreamingAnswerText {
public:
    // `marker`: a text whose presence ContainsMarker() reports (ASCII, compared ignoring case).
    explicit StreamingAnswerText(std::string marker = {}) : marker_(std::move(marker)) {}

    // Takes the answer's current text. A text that grew by an append is scanned from where the
    // last call stopped; any other text (a replacement) starts the scan over.
    void Update(std::string_view text);

    const Velmora::Components::AppendOnlyText& Committed() const { return committed_; }
    const std::string& Tail() const { return tail_; }
    bool ContainsMarker() const { return markerFound_; }

private:
    static constexpr std::size_t CheckedBytes = 16;
    static constexpr std::size_t Open = std::numeric_limits<std::size_t>::max();
    // The five citation names, then the drug mention.
    static constexpr std::size_t CitationNames = 5;
    static constexpr std::size_t Drug = CitationNames;

    // A citation open now: where its tag starts, and where an unfinished tag right before it
    // starts (what the second clean-up cuts when the first one cuts here).
    struct OpenCitation {
        std::size_t Start;
        std::optional<std::size_t> UnfinishedTagBefore;
    };
    // A workflow block or drug mention: its start, the end of its opening, the end of the
    // closing that ended it (Open while it is open).
    struct Span {
        std::size_t Start;
        std::size_t OpeningEnd;
        std::size_t End = Open;
    };

    bool ContinuesFrom(std::string_view text) const;
    void Reset();
    void FindMarker(std::string_view text, std::size_t scannedBefore);
    void Scan(std::string_view text);
    void ClassifyAngles(std::string_view text);
    void CloseAngle(std::string_view text, std::size_t position);
    void TrackFence(std::string_view text, std::size_t position);
    std::size_t CleanLength(std::string_view text) const;
    std::size_t FinalLength(std::string_view text) const;
    bool BeginsTag(std::string_view text, std::size_t position) const;
    static std::size_t Cut(const std::vector<Span>& spans, std::size_t length);
    static std::size_t EarliestAfter(const std::vector<Span>& spans, std::size_t length);

    std::string marker_;
    bool markerFound_ = false;
    bool raw_ = false;  // a pattern ran into its work limit: the text is shown as it stands
    Velmora::Components::AppendOnlyText committed_;
    std::string tail_;
    std::size_t scanned_ = 0;
    std::string lastBytes_;  // the bytes just before `scanned_`, to recognise an append

    std::vector<std::size_t> angleStarts_;  // each '<' since the last '>'
    std::size_t classified_ = 0;            // how many of them ClassifyAngles looked at
    std::optional<std::size_t> tagStart_;   // the first of them followed by a letter or '/'
    std::array<std::optional<OpenCitation>, CitationNames> citations_;
    std::vector<Span> drugs_;
    std::vector<Span> fences_;
    std::size_t lineStart_ = 0;
    bool linePending_ = true;  // the line so far could begin a workflow fence
};

}  // namespace Velmora::UI::Shared::Components::Chat
