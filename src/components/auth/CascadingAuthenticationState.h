#pragma once

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/auth/AuthenticationStateProvider.h"
#include "runtime/tasks/EventSubscription.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

// Gives the components inside ChildContent the authentication state as a cascading
// Task<AuthenticationState> (read with CascadingParameter<Runtime::Task<AuthenticationState>>).
// It asks the provider once when initialised and takes every state the provider publishes.
class CascadingAuthenticationState : public ComponentBase {
public:
    RenderFragment ChildContent;  // parameter

    Inject<AuthenticationStateProvider> Provider{this};

protected:
    void OnInitialized() override;
    void BuildRenderTree(RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    Runtime::Task<AuthenticationState> state_;
    Runtime::EventSubscription stateChanged_;
};

}  // namespace Velmora::Components
