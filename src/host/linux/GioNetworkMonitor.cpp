/*
 * Turns GIO's connectivity state into a yes-or-no answer and an event. The constructor subscribes
 * to the property's change signal, the handler reads the state afresh and raises the event with
 * it, and the destructor ends the subscription.
 */
#include "host/linux/GioNetworkMonitor.h"

#include <gio/gio.h>

namespace Velmora::Host::Linux {

struct GioNetworkMonitor::Native {
    GNetworkMonitor* monitor = nullptr;
    gulong handler = 0;
};

namespace {

void OnConnectivityChanged(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<GioNetworkMonitor*>(data);
    self->Changed().Raise(self->HasInternetAccess());
}

}  // namespace

GioNetworkMonitor::GioNetworkMonitor() : native_(std::make_unique<Native>()) {
    // GIO keeps ownership of the default monitor, so a reference of our own is taken here.
    native_->monitor = G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()));
    native_->handler = g_signal_connect(native_->monitor, "notify::connectivity",
                                        G_CALLBACK(OnConnectivityChanged), this);
}

GioNetworkMonitor::~GioNetworkMonitor() {
    // Disconnected first, because the handler holds a plain pointer to this object and the shared
    // monitor can outlive it.
    g_signal_handler_disconnect(native_->monitor, native_->handler);
    g_object_unref(native_->monitor);
}

bool GioNetworkMonitor::HasInternetAccess() const {
    return g_network_monitor_get_connectivity(native_->monitor) == G_NETWORK_CONNECTIVITY_FULL;
}

}  // namespace Velmora::Host::Linux
