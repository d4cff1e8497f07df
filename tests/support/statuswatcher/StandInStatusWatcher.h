#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

namespace Velmora::Testing {

// A stand-in for the desktop's StatusNotifierWatcher on the test's private session bus: it owns
// org.kde.StatusNotifierWatcher on a connection of its own and speaks the watcher's interface
// (items register, hosts register, the host property and signals), so a client talks to it as
// to a real desktop's. Whether it reports a status-icon host is the test's choice. Its D-Bus work
// runs in the main context that was the thread's default when it was made.
class StandInStatusWatcher {
public:
    explicit StandInStatusWatcher(bool hostRegistered);
    ~StandInStatusWatcher();
    StandInStatusWatcher(const StandInStatusWatcher&) = delete;
    StandInStatusWatcher& operator=(const StandInStatusWatcher&) = delete;

    // Whether it owns the watcher's name yet.
    bool IsReady() const { return owned_; }
    // The items registered so far, by bus name.
    const std::vector<std::string>& Items() const { return items_; }
    // From now on a host is registered (raises StatusNotifierHostRegistered).
    void RegisterHost();
    // Its own connection to the bus, from which a test may call a registered item.
    GDBusConnection* Connection() const { return connection_; }

private:
    static void OnMethod(GDBusConnection*, const char*, const char*, const char*, const char*,
                         GVariant*, GDBusMethodInvocation*, void*);
    static GVariant* OnProperty(GDBusConnection*, const char*, const char*, const char*,
                                const char*, GError**, void*);
    void Emit(const char* signal, GVariant* arguments);

    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    unsigned object_ = 0;
    unsigned owner_ = 0;
    bool owned_ = false;
    bool hostRegistered_ = false;
    std::vector<std::string> items_;
};

}  // namespace Velmora::Testing
