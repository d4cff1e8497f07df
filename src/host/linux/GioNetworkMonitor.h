#pragma once

#include <memory>

#include "runtime/tasks/Event.h"

namespace Velmora::Host::Linux {

// Watches the network through GIO's network monitor (NetworkManager's view where it runs).
// Changes are reported on the GLib main context that was current when the monitor was made.
class GioNetworkMonitor {
public:
    GioNetworkMonitor();
    ~GioNetworkMonitor();
    GioNetworkMonitor(const GioNetworkMonitor&) = delete;
    GioNetworkMonitor& operator=(const GioNetworkMonitor&) = delete;

    // True only when the system reports full internet access; local-only, limited (portal) and
    // no network count as false.
    bool HasInternetAccess() const;

    // Raised with HasInternetAccess() after each change the system reports.
    Runtime::Event<bool>& Changed() { return changed_; }

private:
    struct Native;
    std::unique_ptr<Native> native_;
    Runtime::Event<bool> changed_;
};

}  // namespace Velmora::Host::Linux
