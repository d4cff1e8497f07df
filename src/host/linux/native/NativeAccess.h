#pragma once

// Internal to velmora_host_linux: the GTK objects behind the public classes.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace Velmora::Host::Linux {

class AppWebView;
class LinuxMainWindow;
class NativePage;

class NativeAccess {
public:
    // The page's outermost widget, which the window's page stack holds.
    static GtkWidget* Widget(NativePage& page);
    // Puts `content` into the page (the page's widget takes the reference).
    static void SetContent(NativePage& page, GtkWidget* content);
    static WebKitWebView* View(AppWebView& view);
    static GtkWindow* Window(LinuxMainWindow& window);
};

// Styles one widget with a CSS text (replacing the CSS given to it before). The rules apply to
// the widget's own node, written as "* { ... }".
void ApplyWidgetCss(GtkWidget* widget, const std::string& css);

}  // namespace Velmora::Host::Linux
