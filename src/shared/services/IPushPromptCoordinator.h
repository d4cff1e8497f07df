#pragma once

#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

// Decides when to ask the member for notification permission and records the answer. Only a
// host with push messages provides one; the desktop host registers none.
class IPushPromptCoordinator {
public:
    virtual ~IPushPromptCoordinator() = default;

    virtual Runtime::Task<bool> ShouldShowPromptAsync() = 0;
    virtual void MarkPromptShown() = 0;
    virtual void RecordPromptAccepted() = 0;
    virtual void RecordPromptDeclined() = 0;
};

}  // namespace Velmora::Shared::Services
