#pragma once

#include <memory>
#include <optional>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/routing/NavigationManager.h"
#include "components/routing/RenderFragmentOf.h"
#include "components/routing/RouteData.h"
#include "components/routing/RouteTable.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Components {

// Shows what the current address leads to: Found with the route data of the matching route,
// or NotFound. It follows every change of the address. Found usually holds a RouteView (or an
// AuthorizeRouteView), which keeps the page instance when only the address's values change.
class Router : public ComponentBase {
public:
    std::shared_ptr<const RouteTable> Routes;  // parameter
    RenderFragmentOf<RouteData> Found;         // parameter
    RenderFragment NotFound;                   // parameter

    Inject<NavigationManager> Navigation{this};

protected:
    void OnInitialized() override;
    void BuildRenderTree(RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    std::optional<RouteData> MatchCurrentAddress() const;

    Runtime::EventSubscription locationChanged_;
};

}  // namespace Velmora::Components
