/*
 * Ties the lifetime of a renderer and its service scope to the page connected over the bridge. The
 * bridge's connect and disconnect events drive a start and an end step, and starting always ends
 * the previous page first. Objects are built from the scope upwards and taken down in the opposite
 * direction.
 */
#include "host/linux/ComponentPageHost.h"

#include "components/Renderer.h"
#include "components/interop/PageJSRuntime.h"
#include "components/routing/PageNavigationManager.h"
#include "host/linux/AppAddresses.h"
#include "host/linux/AppWebView.h"
#include "host/linux/WebViewRendererTransport.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/di/ServiceScope.h"

namespace Velmora::Host::Linux {

ComponentPageHost::ComponentPageHost(AppWebView& view, Runtime::Dispatcher& dispatcher,
                                     std::shared_ptr<Runtime::ServiceProvider> services,
                                     AddRootComponent addRootComponent)
    : view_(view),
      dispatcher_(dispatcher),
      services_(std::move(services)),
      addRootComponent_(std::move(addRootComponent)) {
    connected_ = view_.Bridge().Connected.Subscribe([this] { StartPage(); });
    disconnected_ =
        view_.Bridge().Disconnected.Subscribe([this](const std::string&) { EndPage(); });
    // A page that connected before the subscriptions above would otherwise never be started.
    if (view_.Bridge().IsConnected()) StartPage();
}

ComponentPageHost::~ComponentPageHost() {
    EndPage();
}

void ComponentPageHost::StartPage() {
    // Clears whatever an earlier page left, even if no disconnect was reported for it.
    EndPage();
    std::shared_ptr<Runtime::ServiceProvider> pageServices;
    if (services_) {
        scope_ = std::make_unique<Runtime::ServiceScope>(services_->CreateScope());
        pageServices = scope_->Provider().shared_from_this();
    }
    transport_ = std::make_unique<WebViewRendererTransport>(view_.Bridge());
    renderer_ = std::make_unique<Components::Renderer>(dispatcher_, *transport_, pageServices);
    if (pageServices) {
        scriptRuntime_ = pageServices->GetService<Components::PageJSRuntime>();
        if (scriptRuntime_) scriptRuntime_->Attach(*renderer_);
        navigation_ = pageServices->GetService<Components::PageNavigationManager>();
        if (navigation_) {
            navigation_->Attach(*renderer_, AppAddresses::BaseUri, view_.CurrentAddress());
        }
    }
    // Comes last so that components find the script runtime and navigation already attached when
    // they first render.
    addRootComponent_(*renderer_);
}

// Users go before what they use: the renderer is disposed while its transport exists, and the
// scope goes last. Each step tolerates null, so repeated calls do nothing more.
void ComponentPageHost::EndPage() {
    if (scriptRuntime_) scriptRuntime_->Disconnect();
    scriptRuntime_.reset();
    if (navigation_) navigation_->Detach();
    navigation_.reset();
    if (renderer_) renderer_->Dispose();
    renderer_.reset();
    transport_.reset();
    scope_.reset();
}

}  // namespace Velmora::Host::Linux
