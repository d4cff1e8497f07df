#pragma once

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/routing/LocationChangingContext.h"
#include "components/routing/NavigationManager.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Components {

// While rendered, runs OnBeforeInternalNavigation before every navigation inside the application;
// the callback may prevent the navigation (context.PreventNavigation()) and may start another.
// The navigation waits for the callback's task; a failing callback stops the navigation.
class NavigationLock : public ComponentBase {
public:
    EventCallback<LocationChangingContext> OnBeforeInternalNavigation;  // parameter

    Inject<NavigationManager> Navigation{this};

protected:
    void OnInitialized() override;
    void Dispose() override;

private:
    Runtime::EventSubscription registration_;
};

}  // namespace Velmora::Components
