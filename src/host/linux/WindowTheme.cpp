/*
 * Passes the colour scheme one way: a desktop change goes into theme_, whose Changed event makes
 * Apply write the result to GTK's settings. Both subscriptions are made before StartAsync, so
 * nothing it reports is missed.
 */
#include "host/linux/WindowTheme.h"

#include <gtk/gtk.h>

namespace Velmora::Host::Linux {

WindowTheme::WindowTheme(std::shared_ptr<DisplayTheme> theme) : theme_(std::move(theme)) {
    themeChanged_ = theme_->Changed.Subscribe([this] { Apply(); });
    desktopChanged_ =
        desktop_.Changed.Subscribe([this](bool dark) { theme_->SetDesktopPrefersDark(dark); });
    Apply();
    Runtime::FireAndForget(desktop_.StartAsync(), "reading the desktop's colour scheme");
}

WindowTheme::~WindowTheme() = default;

// Only a change is set: every set makes GTK load its theme again.
void WindowTheme::Apply() {
    GtkSettings* settings = gtk_settings_get_default();
    // GTK has no default settings object when there is no default screen.
    if (settings == nullptr) return;
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    if ((dark != FALSE) == theme_->IsDark()) return;
    g_object_set(settings, "gtk-application-prefer-dark-theme", theme_->IsDark() ? TRUE : FALSE,
                 nullptr);
}

}  // namespace Velmora::Host::Linux
