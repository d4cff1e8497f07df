/*
 * Puts the login navigation behind the UI's IAuthNavigationService interface, so callers need not
 * know the route. The Dependencies alias names the type the constructor takes, so the two must
 * change together.
 */
#pragma once

#include <memory>

#include "components/routing/NavigationManager.h"
#include "runtime/di/ServiceDependencies.h"
#include "ui/shell/services/IAuthNavigationService.h"

namespace Velmora::Host::Services {

// Sends the page to the login route.
class CustomLoginNavigationService : public UI::Shared::Services::IAuthNavigationService {
public:
    using Dependencies = Runtime::ServiceDependencies<Components::NavigationManager>;
    explicit CustomLoginNavigationService(
        std::shared_ptr<Components::NavigationManager> navigation);

    Runtime::Task<> NavigateToLoginAsync() override;

private:
    std::shared_ptr<Components::NavigationManager> navigation_;
};

}  // namespace Velmora::Host::Services
