#pragma once

#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

// Asks the platform for notification permission and registers the device for push messages.
// Only a host with push messages provides one; the desktop host registers none.
class IPushNotificationService {
public:
    virtual ~IPushNotificationService() = default;

    // True when the permission was granted and the device registered.
    virtual Runtime::Task<bool> RequestPermissionAndRegisterAsync(
        Runtime::CancellationToken cancellationToken) = 0;
};

}  // namespace Velmora::Shared::Services
