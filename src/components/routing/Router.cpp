/*
 * Matches the current address again on every render; a location change only requests one, through
 * a subscription held from OnInitialized until Dispose.
 */
#include "components/routing/Router.h"

namespace Velmora::Components {

void Router::OnInitialized() {
    locationChanged_ = Navigation->LocationChanged().Subscribe(
        [this](const LocationChangedEventArgs&) { StateHasChanged(); });
}

void Router::Dispose() {
    locationChanged_.Reset();
}

std::optional<RouteData> Router::MatchCurrentAddress() const {
    if (!Routes) return std::nullopt;
    const std::string& uri = Navigation->Uri();
    // An address outside the base has no base-relative path to look up, so it counts as not found.
    if (!Navigation->IsWithinBaseUri(uri)) return std::nullopt;
    return Routes->Match(Navigation->ToBaseRelativePath(uri));
}

void Router::BuildRenderTree(RenderTreeBuilder& builder) {
    if (auto route = MatchCurrentAddress()) {
        Found.Write(builder, *route);
    } else {
        builder.Content(NotFound);
    }
}

}  // namespace Velmora::Components
