#pragma once

#include <memory>
#include <ostream>
#include <string_view>

#include "host/services/SessionEndedSignal.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/AuthService.h"

namespace Velmora::Host::Services {

// Sends the member of one service scope to the login page when the session ends, whichever
// AuthService of the process ended it. One handler belongs to each AuthService the container
// builds and listens to the process-wide SessionEndedSignal for as long as that service lives.
//
// On the signal: nothing while a logout is in progress (of the instance that ended the session
// or of the scope's own); nothing when the scope's page already shows the login route;
// otherwise the scope's IAuthNavigationService navigates to login. A scope without a page (the
// container-level scope, a handler chain's scope) has nothing to navigate; only the handler
// whose own instance ended the session says so on the console. Failures are written to the
// console and never reach the signal.
class AuthenticationFailedHandler {
public:
    // Console line prefixes.
    static constexpr std::string_view NotAttachedPrefix =
        "Session ended before the page was ready: ";
    static constexpr std::string_view FailurePrefix =
        "Session ended; opening the login page failed: ";
    // Part of the message with which a navigation manager without a page refuses.
    static constexpr std::string_view NotAttachedMessage = "not initialised";

    AuthenticationFailedHandler(const Shared::Services::AuthService& ownService,
                                Runtime::ServiceProvider& scope, SessionEndedSignal& signal,
                                std::ostream& console);

    Runtime::Task<> HandleAsync(const Shared::Services::AuthService& endedBy);

private:
    void WriteFailure(std::string_view prefix, std::string_view message);

    const Shared::Services::AuthService& ownService_;
    std::weak_ptr<Runtime::ServiceProvider> scope_;
    std::ostream& console_;
    Runtime::EventSubscription subscription_;
};

}  // namespace Velmora::Host::Services
