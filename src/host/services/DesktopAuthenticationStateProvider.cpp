/*
 * Works out the signed-in identity from the access token's claims and passes it to the framework
 * and the UI. Both notification methods go through GetAuthenticationStateAsync, which runs
 * ComputeAsync and turns any exception into the anonymous state. The error reporter's user is set
 * along the way, so asking for the state also has that side effect.
 */
#include "host/services/DesktopAuthenticationStateProvider.h"

#include <stdexcept>

#include "shared/services/ClaimTypes.h"

namespace Velmora::Host::Services {

using Components::AuthenticationState;
using Components::Claim;
using Components::ClaimsIdentity;
using Components::ClaimsPrincipal;

DesktopAuthenticationStateProvider::DesktopAuthenticationStateProvider(
    std::shared_ptr<LazyAuthService> authService,
    std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer,
    std::shared_ptr<ErrorReporting::ErrorReportingClient> errorReporting)
    : authService_(std::move(authService)),
      dataTransfer_(std::move(dataTransfer)),
      errorReporting_(std::move(errorReporting)) {}

Runtime::Task<AuthenticationState>
DesktopAuthenticationStateProvider::GetAuthenticationStateAsync() {
    std::optional<AuthenticationState> state;
    try {
        state = co_await ComputeAsync();
    } catch (...) {
        // Whatever went wrong reading the token or its claims, nobody is signed in.
    }
    // Still empty only when ComputeAsync threw; a missing token already comes back as an anonymous
    // state.
    if (!state) co_return Anonymous();
    co_return std::move(*state);
}

Runtime::Task<AuthenticationState> DesktopAuthenticationStateProvider::ComputeAsync() {
    // The local copy keeps the lazy reference alive across the awaits below, even if Dispose
    // resets the member meanwhile.
    const auto lazy = authService_;
    if (!lazy) throw std::logic_error("the provider's scope has ended");
    auto authService = lazy->Value();
    const auto token = co_await authService->TryGetAccessTokenAsync();
    if (!token || token->empty()) co_return Anonymous();
    const auto claims = co_await authService->GetClaimsFromTokenAsync();
    std::vector<Claim> identityClaims;
    identityClaims.reserve(claims.size());
    for (const auto& [type, value] : claims) identityClaims.push_back({type, value});
    // The reporter is optional. Claims without a user id clear its user, so an earlier member's id
    // does not linger.
    if (errorReporting_) {
        auto userId = claims.find(Shared::Services::ClaimTypes::UserId);
        errorReporting_->SetUser(userId != claims.end() ? std::optional(userId->second)
                                                        : std::nullopt);
    }
    co_return AuthenticationState(
        ClaimsPrincipal(ClaimsIdentity(std::move(identityClaims), AuthenticationType)));
}

Runtime::Task<> DesktopAuthenticationStateProvider::NotifyAuthenticationStateChangedAsync() {
    auto state = co_await GetAuthenticationStateAsync();
    // The state is computed once and handed over as a finished task, so the framework has it
    // before the UI hub is told.
    NotifyAuthenticationStateChanged(Runtime::Task<AuthenticationState>::FromResult(state));
    dataTransfer_->NotifyAuthenticationChanged();
}

void DesktopAuthenticationStateProvider::NotifyAuthenticationChanged() {
    // Hands over the task without awaiting it, so the caller does not learn when the state is
    // ready.
    NotifyAuthenticationStateChanged(GetAuthenticationStateAsync());
}

void DesktopAuthenticationStateProvider::Dispose() {
    authService_.reset();
}

AuthenticationState DesktopAuthenticationStateProvider::Anonymous() {
    if (errorReporting_) errorReporting_->SetUser(std::nullopt);
    return AuthenticationState(ClaimsPrincipal(ClaimsIdentity()));
}

}  // namespace Velmora::Host::Services
