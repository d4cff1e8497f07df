#pragma once

#include <memory>

#include "host/linux/DesktopColorScheme.h"
#include "host/linux/DisplayTheme.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Host::Linux {

// Keeps GTK's dark preference in step with the display theme: the window's own chrome follows
// it, and so does the page's prefers-color-scheme (WebKit reads the preference). Follows the
// desktop's colour scheme for the theme from the settings portal. Create on the UI thread once
// GTK runs (from the application's start); the preference is set at once.
class WindowTheme {
public:
    explicit WindowTheme(std::shared_ptr<DisplayTheme> theme);
    ~WindowTheme();
    WindowTheme(const WindowTheme&) = delete;
    WindowTheme& operator=(const WindowTheme&) = delete;

private:
    void Apply();

    std::shared_ptr<DisplayTheme> theme_;
    DesktopColorScheme desktop_;
    Runtime::EventSubscription themeChanged_;
    Runtime::EventSubscription desktopChanged_;
};

}  // namespace Velmora::Host::Linux
