/*
 * Turns a request to sign in into a navigation to the login route; the navigation is requested
 * before the method returns an already completed task.
 */
#include "host/services/CustomLoginNavigationService.h"

#include "host/HostRoutes.h"

namespace Velmora::Host::Services {

CustomLoginNavigationService::CustomLoginNavigationService(
    std::shared_ptr<Components::NavigationManager> navigation)
    : navigation_(std::move(navigation)) {}

Runtime::Task<> CustomLoginNavigationService::NavigateToLoginAsync() {
    navigation_->NavigateTo(HostRoutes::Login);
    return Runtime::CompletedTask();
}

}  // namespace Velmora::Host::Services
