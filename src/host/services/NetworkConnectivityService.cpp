/*
 * Passes the monitor's changes on through the service's own event, with the service as sender, and
 * asks the monitor anew on each IsConnected call.
 */
#include "host/services/NetworkConnectivityService.h"

namespace Velmora::Host::Services {

NetworkConnectivityService::NetworkConnectivityService(
    std::shared_ptr<Linux::GioNetworkMonitor> monitor)
    : monitor_(std::move(monitor)) {
    monitorChanged_ = monitor_->Changed().Subscribe(
        [this](bool connected) { connectivityChanged_.Raise(*this, connected); });
}

bool NetworkConnectivityService::IsConnected() const {
    return monitor_->HasInternetAccess();
}

}  // namespace Velmora::Host::Services
