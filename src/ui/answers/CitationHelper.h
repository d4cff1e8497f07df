#pragma once

#include <optional>
#include <string>

namespace Velmora::UI::Shared::Helpers {

// Rewrites the citation tags of an answer into the one canonical form (CitationTagFormat).
class CitationHelper {
public:
    // Every accepted opening tag becomes the canonical one; closing tags are rewritten only for
    // the names that opened in the same text (and the canonical name).
    static std::optional<std::string> FixCitationTags(const std::optional<std::string>& text);
    static std::string FixCitationTags(const std::string& text);

    // `"passage" <citation …/>` becomes `"passage" <citation …>passage</citation>`.
    static std::optional<std::string> NormalizeQuoteThenTagCitations(
        const std::optional<std::string>& text);
};

}  // namespace Velmora::UI::Shared::Helpers
