/*
 * Keeps the latest authentication task and hands it to descendants through a CascadingValue.
 * Initialisation takes the provider's current task, then subscribes. Each published task replaces
 * state_ and requests a render, which passes it on as the new Value.
 */
#include "components/auth/CascadingAuthenticationState.h"

#include "components/cascading/CascadingValue.h"

namespace Velmora::Components {

void CascadingAuthenticationState::OnInitialized() {
    state_ = Provider->GetAuthenticationStateAsync();
    std::weak_ptr<ComponentBase> weak = weak_from_this();
    // The provider may publish on any thread; the state is taken on the renderer's.
    stateChanged_ = Provider->AuthenticationStateChanged().Subscribe(
        [this, weak](Runtime::Task<AuthenticationState> state) {
            if (weak.expired()) return;
            auto applied = InvokeAsync([this, state] {
                // Stored without being awaited, so descendants receive a pending task too and
                // await it themselves.
                state_ = state;
                StateHasChanged();
            });
            Runtime::FireAndForget(applied, "authentication state change");
        });
}

void CascadingAuthenticationState::Dispose() {
    // The handler captures this, so the subscription must not outlive the component.
    stateChanged_.Reset();
}

void CascadingAuthenticationState::BuildRenderTree(RenderTreeBuilder& builder) {
    builder.Component<CascadingValue<Runtime::Task<AuthenticationState>>>([&](auto& value) {
        value.Value = state_;
        value.ChildContent = ChildContent;
    });
}

}  // namespace Velmora::Components
