#include "ui/answers/CitationRoute.h"

#include "runtime/text/TextTrim.h"
#include "runtime/text/UriEscape.h"
#include "runtime/text/Utf16.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

namespace {

std::string NumberText(std::optional<int> number) {
    return number ? std::to_string(*number) : std::string();
}

// At most 200 units, cut back to the last space when one lies past unit 50.
// TODO(library): CitationSearchPhrase::Cap replaces this once the library area is on main.
std::string CapPhrase(const std::string& text) {
    constexpr std::size_t MaxUnits = 200;
    constexpr std::size_t MinSpaceIndex = 50;
    if (Runtime::Utf16::Length(text) <= MaxUnits) return text;
    std::string capped = Runtime::Utf16::Truncate(text, MaxUnits);
    const std::size_t space = capped.rfind(' ');
    if (space != std::string::npos && Runtime::Utf16::UnitIndex(capped, space) > MinSpaceIndex)
        capped.resize(space);
    return capped;
}

}  // namespace

std::optional<std::string> CitationRoute::SearchPhrase(const std::optional<std::string>& quote) {
    if (!quote) return std::nullopt;
    return CapPhrase(Runtime::TextTrim::Trim(*quote, TrimCharacters));
}

std::string CitationRoute::Build(std::optional<int> resourceId, std::optional<int> pageNumber,
                                 const std::optional<std::string>& phrase,
                                 std::optional<int> resourceVersionId) {
    std::string route =
        std::string(Velmora::Names::Routes::ViewResource) + "?id=" + NumberText(resourceId) +
        "&page=" + NumberText(pageNumber) +
        "&search=" + (phrase ? Runtime::UriEscape::FormUrlEncode(*phrase) : std::string()) +
        "&origin=citation";
    if (resourceVersionId) route += "&versionId=" + std::to_string(*resourceVersionId);
    return route;
}

std::optional<std::string> CitationRoute::TargetKey(std::optional<int> resourceId,
                                                    std::optional<int> pageNumber) {
    if (!resourceId) return std::nullopt;
    return "resource:" + std::to_string(*resourceId) + ":page:" + NumberText(pageNumber);
}

}  // namespace Velmora::UI::Shared::Components::Chat
