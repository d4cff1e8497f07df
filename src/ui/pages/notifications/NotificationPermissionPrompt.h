#pragma once

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/logging/ILogger.h"

namespace Velmora::UI::Shared::Components::Notifications {

// Asks whether the app may send push notifications. It works through two optional services,
// resolved at each use; a host without them (this desktop) never shows the prompt.
class NotificationPermissionPrompt : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::Inject<Runtime::ILogger<NotificationPermissionPrompt>> Logger{this};
    Velmora::Components::Inject<Runtime::ServiceProvider> Services{this};

    // Shows the prompt when the coordinator agrees; the only way to show it.
    Runtime::Task<> MaybeShowAsync();
    Runtime::Task<> HandleEnable();
    void HandleNotNow();

    bool IsVisible() const { return visible_; }
    bool IsBusy() const { return busy_; }

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    bool visible_ = false;
    bool busy_ = false;
};

}  // namespace Velmora::UI::Shared::Components::Notifications
