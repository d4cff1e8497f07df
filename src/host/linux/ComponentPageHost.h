#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Runtime {
class Dispatcher;
class ServiceProvider;
class ServiceScope;
}  // namespace Velmora::Runtime

namespace Velmora::Components {
class PageJSRuntime;
class PageNavigationManager;
class Renderer;
}  // namespace Velmora::Components

namespace Velmora::Host::Linux {

class AppWebView;
class WebViewRendererTransport;

// Runs the component UI in the app's web view: each time a page connects it opens a service
// scope for the page, creates a renderer over the bridge, attaches the scope's page script
// runtime and navigation manager (when they are registered) and adds the root component; when
// the page is lost (reload, crashed web process) they are detached and the renderer and the
// scope are disposed, and the next page starts afresh.
class ComponentPageHost {
public:
    using AddRootComponent = std::function<void(Components::Renderer& renderer)>;

    // `services` may be null (no dependency injection).
    ComponentPageHost(AppWebView& view, Runtime::Dispatcher& dispatcher,
                      std::shared_ptr<Runtime::ServiceProvider> services,
                      AddRootComponent addRootComponent);
    ~ComponentPageHost();
    ComponentPageHost(const ComponentPageHost&) = delete;
    ComponentPageHost& operator=(const ComponentPageHost&) = delete;

    // The renderer of the connected page, or nullptr.
    Components::Renderer* CurrentRenderer() const { return renderer_.get(); }

private:
    void StartPage();
    void EndPage();

    AppWebView& view_;
    Runtime::Dispatcher& dispatcher_;
    std::shared_ptr<Runtime::ServiceProvider> services_;
    AddRootComponent addRootComponent_;
    std::unique_ptr<Runtime::ServiceScope> scope_;
    std::unique_ptr<WebViewRendererTransport> transport_;
    std::unique_ptr<Components::Renderer> renderer_;
    std::shared_ptr<Components::PageJSRuntime> scriptRuntime_;
    std::shared_ptr<Components::PageNavigationManager> navigation_;
    Runtime::EventSubscription connected_;
    Runtime::EventSubscription disconnected_;
};

}  // namespace Velmora::Host::Linux
