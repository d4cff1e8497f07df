#pragma once

#include <memory>

#include "runtime/tasks/Event.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Host::Linux {

// The desktop's colour scheme, as the settings portal tells it (org.freedesktop.portal.Settings,
// org.freedesktop.appearance color-scheme): read once, then followed through the portal's change
// signal. Everything is asynchronous on the thread that starts it (the UI thread), so a slow or
// missing portal never holds the start up. Without a portal the desktop counts as light and
// nothing is reported.
class DesktopColorScheme {
public:
    // The portal's values of color-scheme.
    enum class Scheme : unsigned { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

    DesktopColorScheme();
    ~DesktopColorScheme();
    DesktopColorScheme(const DesktopColorScheme&) = delete;
    DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

    // Reads the scheme and follows it from now on; completes with PrefersDark() once the first
    // answer is in, or the portal could not be reached (false). Once per instance.
    Runtime::Task<bool> StartAsync();

    bool PrefersDark() const;

    // Raised with PrefersDark() when it changes.
    Runtime::Event<bool> Changed;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Velmora::Host::Linux
