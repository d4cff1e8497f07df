#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/tasks/Event.h"

namespace Velmora::Host::Linux {

// The client's icon in the desktop's status area, with a menu to show, hide and quit. It is
// shown only while a status-icon host of the desktop has taken it in; a desktop without one
// shows nothing, and the window is then the only way back to the client.
class IStatusIcon {
public:
    // What the icon and its menu do; each runs on the UI thread.
    struct Actions {
        std::function<void()> Show;
        std::function<void()> Hide;
        std::function<void()> Quit;
        std::function<bool()> IsWindowVisible;
        // The menu's texts by key, in the current language.
        std::function<std::string(std::string_view key)> Text;
    };

    // The keys of the menu's texts.
    static constexpr std::string_view ShowTextKey = "Tray.Show";
    static constexpr std::string_view HideTextKey = "Tray.Hide";
    static constexpr std::string_view QuitTextKey = "Tray.Quit";

    virtual ~IStatusIcon() = default;

    // Whether a status-icon host shows the icon now.
    virtual bool IsShown() const = 0;
    // Raised on the UI thread whenever IsShown changes.
    virtual Runtime::Event<>& ShownChanged() = 0;
};

}  // namespace Velmora::Host::Linux
