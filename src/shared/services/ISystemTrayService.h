#pragma once

#include <memory>
#include <string>

#include "runtime/tasks/Event.h"
#include "runtime/tasks/Task.h"
#include "shared/services/IWindowServices.h"

namespace Velmora::Shared::Services {

// Start at login and hiding of the client's one window. The host implements it; the window's
// start-up hook hands it the window, the settings page shows and changes the two settings.
class ISystemTrayService {
public:
    virtual ~ISystemTrayService() = default;

    // Whether the client is registered to start at login (asks the session every time).
    virtual bool IsStartWithWindowsEnabled() const = 0;
    // Whether HideToTray may hide the window; true at every start, kept in memory only.
    virtual bool IsMinimizeToTrayEnabled() const = 0;
    virtual void SetMinimizeToTrayEnabled(bool enabled) = 0;
    // Whether this process was started at login; fixed when the service is made.
    virtual bool WasLaunchedAtStartup() const = 0;
    // Whether the desktop shows the client's status icon (from which a hidden window comes
    // back); a host without one answers false.
    virtual bool IsStatusIconShown() const { return false; }
    // Raised after the start-at-login registration was changed successfully.
    virtual Runtime::Event<std::string>& SettingChanged() = 0;

    // Keeps the window the service shows and hides; only the first call counts, and a null
    // window keeps none.
    virtual void Initialize(std::shared_ptr<IWindowServices> window) = 0;
    // Registers (true) or removes (false) the start at login; true when the change was made.
    virtual Runtime::Task<bool> SetStartWithWindowsAsync(bool enabled) = 0;
    // Each posts its work to the UI thread and returns at once.
    virtual void ShowWindow() = 0;
    virtual void HideToTray() = 0;
    virtual void ExitApplication() = 0;
};

}  // namespace Velmora::Shared::Services
