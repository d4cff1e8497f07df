#pragma once

#include "components/auth/AuthenticationState.h"
#include "runtime/tasks/Event.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

// Tells the UI who is signed in. The host derives from it; CascadingAuthenticationState asks it
// for the state and listens for changes, which the host publishes with
// NotifyAuthenticationStateChanged (a task, so a state still being computed can be published).
class AuthenticationStateProvider {
public:
    virtual ~AuthenticationStateProvider() = default;

    virtual Runtime::Task<AuthenticationState> GetAuthenticationStateAsync() = 0;

    Runtime::Event<Runtime::Task<AuthenticationState>>& AuthenticationStateChanged() {
        return authenticationStateChanged_;
    }

protected:
    // Raises AuthenticationStateChanged on this thread.
    void NotifyAuthenticationStateChanged(Runtime::Task<AuthenticationState> state) {
        authenticationStateChanged_.Raise(std::move(state));
    }

private:
    Runtime::Event<Runtime::Task<AuthenticationState>> authenticationStateChanged_;
};

}  // namespace Velmora::Components
