/*
 * Registers the script runtime and the navigation manager under their concrete classes as well as
 * their interfaces, since attaching a runtime to a renderer takes the concrete class while callers
 * need just the interface.
 */
#include "components/interop/PageServices.h"

#include "components/interop/IJSRuntime.h"
#include "components/interop/PageJSRuntime.h"
#include "components/routing/PageNavigationManager.h"

namespace Velmora::Components {

void PageServices::Add(Runtime::ServiceCollection& services,
                       std::shared_ptr<BinaryDataRegistry> binaryData) {
    services.AddSingleton<BinaryDataRegistry>(std::move(binaryData));
    services.AddScoped<PageJSRuntime, PageJSRuntime>().As<IJSRuntime>();
    services.AddScoped<PageNavigationManager, PageNavigationManager>().As<NavigationManager>();
}

}  // namespace Velmora::Components
