#pragma once

#include <optional>
#include <string>

namespace Velmora::UI::Shared::Components::Chat {

// The viewer address a citation opens: the view-resource route with the resource, the page, the
// form-encoded search phrase and the origin, and the version when known. The chat's own citation
// opener builds the same address from the same texts.
class CitationRoute {
public:
    // The quote without the quotation marks, ellipses and spaces around it, capped to a search
    // phrase; nothing stays nothing.
    static std::optional<std::string> SearchPhrase(const std::optional<std::string>& quote);

    // "view-resource?id=…&page=…&search=…&origin=citation[&versionId=…]"; nothing is written
    // for a missing number or phrase.
    static std::string Build(std::optional<int> resourceId, std::optional<int> pageNumber,
                             const std::optional<std::string>& phrase,
                             std::optional<int> resourceVersionId);

    // "resource:<id>:page:<page>", or nothing without a resource.
    static std::optional<std::string> TargetKey(std::optional<int> resourceId,
                                                std::optional<int> pageNumber);

    static constexpr std::string_view TrimCharacters = " \"'“”‘’…";
    static constexpr std::string_view EventType = "citation_open";
    // The origin value of a viewer address opened from a citation.
    static constexpr std::string_view OriginCitation = "citation";
};

}  // namespace Velmora::UI::Shared::Components::Chat
