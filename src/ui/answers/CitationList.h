#pragma once

#include <optional>
#include <string>
#include <vector>

#include "components/localization/IStringLocalizer.h"
#include "ui/answers/CitationEntry.h"

namespace Velmora::UI::Shared::Components::Chat {

// Reads the citations of an answer: its distinct sources, and the plain copy of the text with
// reference numbers and a numbered list of the sources.
class CitationList {
public:
    using Entries = std::optional<std::vector<CitationEntry>>;

    // The distinct sources in order of first appearance (the first quote of a source wins), or
    // nothing when the text has no citation.
    static Entries Parse(const std::string& text);

    // Every citation replaced by its passage and " [n]"; when `citations` has entries, a sources
    // block follows with one line per numbered source.
    static std::string PrepareContent(const std::string& text, const Entries& citations,
                                      const Velmora::Components::IStringLocalizer<void>& loc);

    // "[n] " before a source's title; the same marks close a passage in the copy text.
    static std::string NumberPrefix(std::optional<int> number);

    // Decimal integer with optional white space around and a sign, within 32 bits.
    static std::optional<int> ParseInt(std::string_view capture);

    static constexpr std::string_view SourcesHeadingKey = "Answers.SourcesHeading";
    static constexpr std::string_view PageTextKey = "Answers.SourcePage";
};

}  // namespace Velmora::UI::Shared::Components::Chat
