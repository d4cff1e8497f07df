/*
 * Gives a widget its own style sheet, replacing the one an earlier call set; the widget itself
 * remembers the current provider.
 */
#include "host/linux/native/NativeAccess.h"

namespace Velmora::Host::Linux {

namespace {
constexpr const char* kProviderKey = "velmora-css-provider";
}

void ApplyWidgetCss(GtkWidget* widget, const std::string& css) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    auto* previous =
        static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), kProviderKey));
    // Without the removal the earlier sheet would stay in the style context and its rules would
    // still apply beside the new ones.
    if (previous != nullptr) {
        gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(previous));
    }
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()),
                                    nullptr);
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // Hands the reference from gtk_css_provider_new to the widget. Storing the new provider also
    // releases the widget's reference to the earlier one, so `previous` must not be used after
    // this.
    g_object_set_data_full(G_OBJECT(widget), kProviderKey, provider, g_object_unref);
}

}  // namespace Velmora::Host::Linux
