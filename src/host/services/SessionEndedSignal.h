#pragma once

#include "runtime/tasks/Event.h"
#include "shared/services/AuthService.h"

namespace Velmora::Host::Services {

// The process-wide "session ended" signal. Every AuthService the container builds raises it,
// after clearing the tokens, when its session ends (a refresh refused with 401, or nothing to
// refresh with). Whichever instance ends the session (the page's, the pipeline's or the
// container-level one), every page scope's authentication-failed handler hears it.
class SessionEndedSignal {
public:
    // Handlers are awaited in subscription order; the argument is the instance that ended the
    // session.
    Runtime::Event<const Shared::Services::AuthService*>& SessionEnded() { return sessionEnded_; }

    Runtime::Task<> RaiseAsync(const Shared::Services::AuthService& endedBy) {
        return sessionEnded_.RaiseAsync(&endedBy);
    }

private:
    Runtime::Event<const Shared::Services::AuthService*> sessionEnded_;
};

}  // namespace Velmora::Host::Services
