#pragma once

#include <functional>

#include "components/ChangeEventArgs.h"
#include "components/routing/NavigationManager.h"
#include "runtime/tasks/Task.h"

namespace Velmora::UI::Shared::Components::Settings {

// The change of a server-side preference that both toggle cards share: one change at a time,
// the new value stored and the whole web UI reloaded at the current address once the server
// accepted it, the old value kept when it refused.
class FeatureToggle {
public:
    using Change = std::function<Runtime::Task<bool>(bool)>;

    bool Enabled = true;
    bool IsBusy() const { return busy_; }

    // `rerender` requests a render of the card; `change` sends the new value to the server.
    Runtime::Task<> ChangeAsync(Velmora::Components::ChangeEventArgs e, Change change,
                                Velmora::Components::NavigationManager& navigation,
                                const std::function<void()>& rerender);

private:
    bool busy_ = false;
};

}  // namespace Velmora::UI::Shared::Components::Settings
