#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "components/PageMessage.h"
#include "components/routing/NavigationManager.h"

namespace Velmora::Components {

class Renderer;

// The navigation manager of the page the renderer draws. Navigations from C++ move the web
// view's history (or load the page afresh); links clicked and back/forward in the page come
// here first and go ahead only when the location-changing handlers allow them. Messages:
// docs/component-protocol.md, "Navigation". The host attaches it once the renderer exists and
// detaches it before the renderer goes away.
class PageNavigationManager final : public NavigationManager {
public:
    PageNavigationManager();
    ~PageNavigationManager() override;

    void Attach(Renderer& renderer, std::string_view baseUri, std::string_view uri);
    void Detach();

protected:
    void NavigateToCore(const std::string& absoluteUri, const NavigationOptions& options) override;

private:
    Runtime::Task<> HandlePageNavigationAsync(std::string uri, bool popState,
                                              std::optional<std::string> state);
    void SendGo(const std::string& uri, bool replace, const std::optional<std::string>& state);
    void Send(std::string message);

    std::atomic<Renderer*> renderer_{nullptr};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Velmora::Components
