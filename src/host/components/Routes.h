#pragma once

#include <memory>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/LocationChangingContext.h"
#include "components/routing/NavigationManager.h"
#include "components/routing/RouteTable.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/AuthService.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::Desktop::Components {

// The root component of the web view: a navigation lock that passes every internal navigation
// through GuardNavigation, the router over the client's pages (each inside the authentication
// state and an authorising view, MainLayout by default), and the deep-link follower.
class Routes : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Nav{this};
    Velmora::Components::Inject<Shared::Services::AuthService> AuthService{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransferService{
        this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};

    // The client's pages.
    static std::shared_ptr<const Velmora::Components::RouteTable> PageTable();

    // Signed-in members who have not accepted the required agreements end on the agreement
    // route; the login route, the public pages and the agreement route itself are always open.
    Runtime::Task<> GuardNavigation(Velmora::Components::LocationChangingContext context);

    // Follows an address handed over through DataTransferService.PendingDeepLinkUrl.
    void HandleDeepLink(const std::string& url);

protected:
    void OnInitialized() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    bool IsOpenRoute(const std::string& absoluteTarget, std::string_view route) const;
    Runtime::Task<> FollowStartDeepLinkAsync();
    void NavigateToDeepLink(const std::string& url);

    std::string startDeepLink_;
    Runtime::EventSubscription deepLinkReceived_;
};

}  // namespace Velmora::Desktop::Components
