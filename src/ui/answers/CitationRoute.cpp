/*
 * Builds the query string that opens a cited page in the viewer, and a key that names the page.
 * Build encodes the phrase itself, so it needs plain text such as SearchPhrase returns; text
 * already encoded would be encoded twice.
 */
#include "ui/answers/CitationRoute.h"

#include "runtime/text/TextTrim.h"
#include "runtime/text/UriEscape.h"
#include "ui/library/services/CitationSearchPhrase.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

namespace {

std::string NumberText(std::optional<int> number) {
    return number ? std::to_string(*number) : std::string();
}

}  // namespace

std::optional<std::string> CitationRoute::SearchPhrase(const std::optional<std::string>& quote) {
    if (!quote) return std::nullopt;
    return Velmora::UI::Shared::Services::CitationSearchPhrase::Cap(
        Runtime::TextTrim::Trim(*quote, TrimCharacters));
}

std::string CitationRoute::Build(std::optional<int> resourceId, std::optional<int> pageNumber,
                                 const std::optional<std::string>& phrase,
                                 std::optional<int> resourceVersionId) {
    namespace Query = Velmora::Names::ViewResourceQuery;
    // Joins without escaping, so each value must already fit a query: the numbers and the origin
    // do, and the phrase is encoded before it gets here.
    auto pair = [](std::string_view key, const std::string& value) {
        return std::string(key) + "=" + value;
    };
    std::string route =
        std::string(Velmora::Names::Routes::ViewResource) + "?" +
        pair(Query::Id, NumberText(resourceId)) + "&" + pair(Query::Page, NumberText(pageNumber)) +
        "&" +
        pair(Query::Search, phrase ? Runtime::UriEscape::FormUrlEncode(*phrase) : std::string()) +
        "&" + pair(Query::Origin, std::string(OriginCitation));
    // Unlike the other keys, which stay with an empty value, this one is left out altogether when
    // there is no version.
    if (resourceVersionId)
        route += "&" + pair(Query::VersionId, std::to_string(*resourceVersionId));
    return route;
}

std::optional<std::string> CitationRoute::TargetKey(std::optional<int> resourceId,
                                                    std::optional<int> pageNumber) {
    // Only the resource is required: resource 12 without a page still gives "resource:12:page:".
    if (!resourceId) return std::nullopt;
    return "resource:" + std::to_string(*resourceId) + ":page:" + NumberText(pageNumber);
}

}  // namespace Velmora::UI::Shared::Components::Chat
