#pragma once

#include "runtime/tasks/Event.h"

namespace Velmora::Host::Services {

class INetworkConnectivityService {
public:
    virtual ~INetworkConnectivityService() = default;

    // True only with full internet access.
    virtual bool IsConnected() const = 0;
    // Raised with the sender and the new IsConnected() on each change the system reports.
    virtual Runtime::Event<INetworkConnectivityService&, bool>& ConnectivityChanged() = 0;
};

}  // namespace Velmora::Host::Services
