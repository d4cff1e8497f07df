#pragma once

#include <memory>

#include "host/linux/GioNetworkMonitor.h"
#include "host/services/INetworkConnectivityService.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Host::Services {

// Network connectivity as the system's network monitor reports it; subscribes once, for the life
// of the process.
class NetworkConnectivityService final : public INetworkConnectivityService {
public:
    explicit NetworkConnectivityService(std::shared_ptr<Linux::GioNetworkMonitor> monitor);

    bool IsConnected() const override;
    Runtime::Event<INetworkConnectivityService&, bool>& ConnectivityChanged() override {
        return connectivityChanged_;
    }

private:
    std::shared_ptr<Linux::GioNetworkMonitor> monitor_;
    Runtime::Event<INetworkConnectivityService&, bool> connectivityChanged_;
    Runtime::EventSubscription monitorChanged_;
};

}  // namespace Velmora::Host::Services
