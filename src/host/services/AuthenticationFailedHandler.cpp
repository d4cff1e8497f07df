/*
 * Turns the session-ended signal into a navigation to the login page within one service scope.
 * HandleAsync first drops the cases that need no navigation, then awaits the scope's navigation
 * service. An exception on the way is kept and written to the console, under a prefix that
 * SaysNotAttached selects.
 */
#include "host/services/AuthenticationFailedHandler.h"

#include <stdexcept>

#include "components/routing/NavigationManager.h"
#include "host/HostRoutes.h"
#include "runtime/tasks/ExceptionMessage.h"
#include "ui/shell/services/IAuthNavigationService.h"

namespace Velmora::Host::Services {

namespace {

// Recognises the refusal by type and text: a std::logic_error whose message contains
// NotAttachedMessage. A change to that wording would move the failure to the general prefix.
// `failure` must not be null.
bool SaysNotAttached(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::logic_error& error) {
        return std::string_view(error.what())
                   .find(AuthenticationFailedHandler::NotAttachedMessage) != std::string_view::npos;
    } catch (...) {
        return false;
    }
}

}  // namespace

// The scope must already be owned by a shared_ptr; otherwise weak_from_this gives an empty pointer
// and HandleAsync returns without doing anything.
AuthenticationFailedHandler::AuthenticationFailedHandler(
    const Shared::Services::AuthService& ownService, Runtime::ServiceProvider& scope,
    SessionEndedSignal& signal, std::ostream& console)
    : ownService_(ownService), scope_(scope.weak_from_this()), console_(console) {
    subscription_ = signal.SessionEnded().SubscribeAsync(
        [this](const Shared::Services::AuthService* endedBy) { return HandleAsync(*endedBy); });
}

Runtime::Task<> AuthenticationFailedHandler::HandleAsync(
    const Shared::Services::AuthService& endedBy) {
    if (endedBy.IsLogoutInProgress() || ownService_.IsLogoutInProgress()) co_return;
    // The locked pointer lives in the coroutine and keeps the provider alive across the co_await
    // below.
    auto scope = scope_.lock();
    if (!scope) co_return;
    const bool endedHere = &endedBy == &ownService_;
    std::exception_ptr failure;
    try {
        auto navigation = scope->GetRequiredService<Components::NavigationManager>();
        // Of the handlers whose page is not ready, only the one whose own service ended the
        // session goes on, so one signal does not give a console line for each scope without a
        // page.
        if (!navigation->IsInitialized() && !endedHere) co_return;
        if (HostRoutes::IsRoute(navigation->ToBaseRelativePath(navigation->Uri()),
                                HostRoutes::Login)) {
            co_return;
        }
        co_await scope->GetRequiredService<UI::Shared::Services::IAuthNavigationService>()
            ->NavigateToLoginAsync();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    WriteFailure(SaysNotAttached(failure) ? NotAttachedPrefix : FailurePrefix,
                 Runtime::ExceptionMessage(failure));
}

void AuthenticationFailedHandler::WriteFailure(std::string_view prefix, std::string_view message) {
    console_ << prefix << message << std::endl;
}

}  // namespace Velmora::Host::Services
