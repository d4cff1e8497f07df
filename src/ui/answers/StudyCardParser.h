#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::UI::Shared::Helpers {

// Turns the Markdown of an answer written with question and answer markers ("**Q1:** …",
// "### Respuesta 1:", "- **答：**") into study cards, in text order. Stateless and safe to call
// from any thread; the patterns are compiled once and shared.
class StudyCardParser {
public:
    struct StudyCard {
        std::string Question;
        std::string Answer;
        bool operator==(const StudyCard&) const = default;
    };

    enum class MarkerKind { Question = 0, Answer = 1 };

    // One accepted marker; Start and End count UTF-16 units of the line-feed-normalised text.
    struct Marker {
        MarkerKind Kind = MarkerKind::Question;
        std::optional<std::int32_t> Number;
        std::int32_t Start = 0;
        std::int32_t End = 0;
        bool operator==(const Marker&) const = default;
    };

    // Never fails: blank text, text without a question followed by its answer, and text on
    // which the marker search runs out of time all give an empty list.
    static std::vector<StudyCard> Parse(const std::optional<std::string>& text);
    static std::vector<StudyCard> Parse(std::string_view text);
    static std::vector<StudyCard> Parse(const std::string& text) {
        return Parse(std::string_view(text));
    }
    static std::vector<StudyCard> Parse(const char* text) {
        return text ? Parse(std::string_view(text)) : std::vector<StudyCard>();
    }

private:
    static std::vector<Marker> CollectMarkers(const std::string& text);
    static void BuildCards(const std::vector<Marker>& markers,
                           const std::vector<std::size_t>& startBytes,
                           const std::vector<std::size_t>& endBytes, std::string_view all,
                           std::vector<StudyCard>& cards);
    static MarkerKind Classify(std::string_view label);
    static std::string CleanSegment(std::string_view segment);
    static int CountOccurrences(std::string_view text, std::string_view needle);
};

}  // namespace Velmora::UI::Shared::Helpers
