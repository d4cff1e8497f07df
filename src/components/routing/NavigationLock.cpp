/*
 * Ties a location-changing handler to the component's lifetime, returning the callback's task so
 * that the manager can wait for it.
 */
#include "components/routing/NavigationLock.h"

namespace Velmora::Components {

void NavigationLock::OnInitialized() {
    registration_ =
        Navigation->RegisterLocationChangingHandler([this](LocationChangingContext context) {
            return OnBeforeInternalNavigation.InvokeAsync(context);
        });
}

void NavigationLock::Dispose() {
    registration_.Reset();
}

}  // namespace Velmora::Components
