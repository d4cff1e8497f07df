#pragma once

#include <memory>
#include <string>

#include "host/linux/IStatusIcon.h"

namespace Velmora::Host::Linux {

// The status icon as a StatusNotifierItem on the session bus, with its menu as a DBusMenu, both
// written with GDBus. The item owns a bus name of its own and registers it with the desktop's
// StatusNotifierWatcher whenever one is on the bus; it counts as shown while the watcher reports
// a status-icon host. Clicking the icon shows a hidden window and hides a shown one; the menu
// holds show, hide and quit. Made, used and destroyed on the UI thread (its D-Bus calls come in
// through the UI thread's main context).
class StatusNotifierIcon final : public IStatusIcon {
public:
    struct Options {
        // The item's id and title (the application's), and the icon's name in the icon theme.
        std::string Id;
        std::string Title;
        std::string IconName;
        Actions Do;
    };

    // The watcher's bus name, object and interface, and the item's and the menu's objects.
    static constexpr const char* WatcherName = "org.kde.StatusNotifierWatcher";
    static constexpr const char* WatcherPath = "/StatusNotifierWatcher";
    static constexpr const char* WatcherInterface = "org.kde.StatusNotifierWatcher";
    static constexpr const char* ItemPath = "/StatusNotifierItem";
    static constexpr const char* MenuPath = "/MenuBar";
    // The menu's item ids.
    static constexpr int ShowItem = 1;
    static constexpr int HideItem = 2;
    static constexpr int QuitItem = 4;

    explicit StatusNotifierIcon(Options options);
    ~StatusNotifierIcon() override;
    StatusNotifierIcon(const StatusNotifierIcon&) = delete;
    StatusNotifierIcon& operator=(const StatusNotifierIcon&) = delete;

    bool IsShown() const override;
    Runtime::Event<>& ShownChanged() override { return shownChanged_; }

    // The bus name the item registers ("org.kde.StatusNotifierItem-<pid>-1"); empty without a
    // session bus.
    const std::string& BusName() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    Runtime::Event<> shownChanged_;
};

}  // namespace Velmora::Host::Linux
