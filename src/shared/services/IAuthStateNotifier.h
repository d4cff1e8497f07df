#pragma once

#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

// Tells the web UI that the signed-in state changed, so that it works the state out again.
class IAuthStateNotifier {
public:
    virtual ~IAuthStateNotifier() = default;

    virtual Runtime::Task<> NotifyAuthenticationStateChangedAsync() = 0;
};

}  // namespace Velmora::Shared::Services
