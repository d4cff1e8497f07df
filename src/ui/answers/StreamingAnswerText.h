#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/AppendOnlyText.h"

namespace Velmora::UI::Shared::Components::Chat {

// The cleaned text of an answer that streams in, at a cost per delta that does not grow with the
// answer. The stream clean-ups (StreamCleanup) only match fragments that are still open at the
// end of the text; a forward scan over each new delta keeps the last "quiet" point, before which
// every tag, citation, drug mention and workflow block that opened has also closed. No clean-up
// match can start before it, so the text up to that point is final: it goes into an
// AppendOnlyText (sent to the page by appends), and only the tail after it is cleaned again.
// Committed() + Tail() is always StreamCleanup::Clean(text).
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

    bool ContinuesFrom(std::string_view text) const;
    void Reset();
    void FindMarker(std::string_view text, std::size_t scannedBefore);
    void Scan(std::string_view text);
    void ScanByte(std::string_view text, std::size_t position);
    void CloseAngle(std::string_view text, std::size_t position);
    void TrackFence(std::string_view text, std::size_t position);
    bool AnythingOpenAfter(std::size_t position) const;

    std::string marker_;
    bool markerFound_ = false;
    Velmora::Components::AppendOnlyText committed_;
    std::string tail_;
    std::size_t scanned_ = 0;
    std::string lastBytes_;  // the bytes just before `scanned_`, to recognise an append

    std::size_t quiet_ = 0;                            // the last point where nothing was open
    std::vector<std::size_t> angleStarts_;             // each '<' since the last '>'
    std::map<std::string, std::size_t> openElements_;  // lower-case name -> earliest open start
    bool unknownElementOpen_ = false;                  // a name the scan cannot rule out
    std::size_t lineStart_ = 0;
    bool linePending_ = true;  // the line so far could begin a workflow fence
    std::optional<std::size_t> fenceStart_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
