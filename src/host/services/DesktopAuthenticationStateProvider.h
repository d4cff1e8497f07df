#pragma once

#include <memory>

#include "components/auth/AuthenticationStateProvider.h"
#include "host/errorreporting/ErrorReportingClient.h"
#include "runtime/di/IDisposable.h"
#include "runtime/tasks/Lazy.h"
#include "shared/services/AuthService.h"
#include "shared/services/IAuthStateNotifier.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::Host::Services {

// Tells the web UI who is signed in: the framework's authentication-state provider of a page
// scope and the scope's IAuthStateNotifier in one object. It keeps no state of its own: every
// request works the state out again from the stored access token (refreshing it if need be).
// Each computation also sets the error reporter's user scope: the member's opaque user id when
// signed in, nobody otherwise (never an e-mail address or a name).
//
// The scope's AuthService holds the provider as its notifier and the provider reaches the
// AuthService through the lazy reference; Dispose (at the end of the scope) lets go of the
// reference so that the two do not keep each other alive.
class DesktopAuthenticationStateProvider final : public Components::AuthenticationStateProvider,
                                                 public Shared::Services::IAuthStateNotifier,
                                                 public Runtime::IDisposable {
public:
    using LazyAuthService = Runtime::Lazy<std::shared_ptr<Shared::Services::AuthService>>;

    // The authentication type of a signed-in identity.
    static constexpr const char* AuthenticationType = "velmora-jwt";

    // `authService` is created on first use: AuthService takes this object as its notifier, so
    // the provider must not ask for it while being built.
    DesktopAuthenticationStateProvider(
        std::shared_ptr<LazyAuthService> authService,
        std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer,
        std::shared_ptr<ErrorReporting::ErrorReportingClient> errorReporting);

    Runtime::Task<Components::AuthenticationState> GetAuthenticationStateAsync() override;

    // Publishes the recomputed state to the framework, then raises the UI state hub's
    // OnAuthenticationChanged. A failure of a hub subscriber faults the task.
    Runtime::Task<> NotifyAuthenticationStateChangedAsync() override;

    // Publishes a recomputation to the framework only.
    void NotifyAuthenticationChanged();

    // Every later computation yields the anonymous state.
    void Dispose() override;

private:
    Runtime::Task<Components::AuthenticationState> ComputeAsync();
    Components::AuthenticationState Anonymous();

    std::shared_ptr<LazyAuthService> authService_;
    std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer_;
    std::shared_ptr<ErrorReporting::ErrorReportingClient> errorReporting_;
};

}  // namespace Velmora::Host::Services
