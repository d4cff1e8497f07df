/*
 * Builds a web view with a spinner over it, optionally inside a card, and steers it through
 * WebKit's signals. Each navigation or new-window request goes through a policy that lets it load,
 * drops it or passes it to the system browser. Load signals become the page's started and finished
 * events, with a failed address remembered between the two. Showing the spinner and fading the
 * content are left to the caller, except that the spinner starts out visible.
 */
#include "host/linux/BrowserPage.h"

#include <algorithm>
#include <cmath>

#include "host/linux/NavigationPolicy.h"
#include "host/linux/native/NativeAccess.h"
#include "host/linux/native/WebKitEnvironment.h"
#include "host/linux/native/WebKitNavigation.h"

namespace Velmora::Host::Linux {

namespace {

constexpr int kColumnPadding = 30;
constexpr int kColumnSpacing = 20;
constexpr int kCardPaddingX = 20;
constexpr int kCardPaddingY = 25;

// Fast at first, slowing towards the end: t = 0.5 already gives 1 - 0.125 = 0.875.
double EaseOutCubic(double t) {
    return 1.0 - std::pow(1.0 - t, 3.0);
}

}  // namespace

// Signal handlers and the fade's tick callback hold a raw pointer to this object, so its address
// must stay fixed and they must be disconnected before it is destroyed.
struct BrowserPage::Impl {
    BrowserPage& Owner;
    BrowserPageOptions Options;
    WebKitWebView* View = nullptr;
    GtkWidget* Spinner = nullptr;
    GtkWidget* Faded = nullptr;  // the card, or the view's overlay
    // Set when a load fails and read when that load finishes; empty means no failure since the
    // last start.
    std::string FailedAddress;
    // Id of the running tick callback; 0 means no fade is running.
    guint FadeTick = 0;
    gint64 FadeStart = 0;
    double FadeFrom = 0;
    std::chrono::milliseconds FadeDuration{0};

    Impl(BrowserPage& owner, BrowserPageOptions options)
        : Owner(owner), Options(std::move(options)) {}

    GtkWidget* Build();
    gboolean OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void OnLoadChanged(WebKitLoadEvent event);
    void StopFade() {
        if (FadeTick != 0) gtk_widget_remove_tick_callback(Faded, FadeTick);
        FadeTick = 0;
    }
};

GtkWidget* BrowserPage::Impl::Build() {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    View = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                        WebKitEnvironment::Instance().Context(), "settings",
                                        settings, nullptr));
    // The view holds its own reference to the settings, so the one from webkit_settings_new is
    // dropped here.
    g_object_unref(settings);
    GdkRGBA background;
    // A colour that cannot be parsed leaves the view's default background in place.
    if (gdk_rgba_parse(&background, Options.ViewBackgroundColor.c_str())) {
        webkit_web_view_set_background_color(View, &background);
    }
    g_signal_connect(View, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                         return static_cast<Impl*>(self)->OnDecidePolicy(decision, type);
                     }),
                     this);
    // Returning null creates no second view; new-window requests are dealt with in the policy
    // handler.
    g_signal_connect(View, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*,
                                    gpointer) -> GtkWidget* { return nullptr; }),
                     nullptr);
    // Every permission request is denied at once, and TRUE tells WebKit that it has been handled.
    g_signal_connect(
        View, "permission-request",
        G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
            webkit_permission_request_deny(request);
            return TRUE;
        }),
        nullptr);
    g_signal_connect(View, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         static_cast<Impl*>(self)->OnLoadChanged(event);
                     }),
                     this);
    g_signal_connect(View, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*,
                                    gpointer self) -> gboolean {
                         static_cast<Impl*>(self)->FailedAddress = uri != nullptr ? uri : "";
                         // FALSE keeps WebKit's own error page. The finished event still follows a
                         // failure, and OnLoadChanged reports this address with it.
                         return FALSE;
                     }),
                     this);

    Spinner = gtk_spinner_new();
    gtk_widget_set_size_request(Spinner, Options.SpinnerSize, Options.SpinnerSize);
    gtk_widget_set_halign(Spinner, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(Spinner, GTK_ALIGN_CENTER);
    ApplyWidgetCss(Spinner, "* { color: " + Options.SpinnerColor + "; }");

    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(View));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), Spinner);
    gtk_widget_show(GTK_WIDGET(View));
    if (!Options.InCard) {
        Faded = overlay;
        return overlay;
    }
    // -1 leaves the width to the layout; only the height is fixed.
    gtk_widget_set_size_request(GTK_WIDGET(View), -1, Options.CardViewHeight);
    GtkWidget* card = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    ApplyWidgetCss(card, "* { background: " + Options.CardColor +
                             "; border-radius: " + std::to_string(Options.CardCornerRadius) +
                             "px; padding: " + std::to_string(kCardPaddingY) + "px " +
                             std::to_string(kCardPaddingX) + "px; }");
    gtk_box_pack_start(GTK_BOX(card), overlay, TRUE, TRUE, 0);
    gtk_widget_show(overlay);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kColumnSpacing);
    g_object_set(column, "margin", kColumnPadding, nullptr);
    gtk_box_pack_start(GTK_BOX(column), card, FALSE, FALSE, 0);
    gtk_widget_show(card);
    // In a card the fade covers the card's background too, while the column around it stays as it
    // is.
    Faded = card;
    return column;
}

gboolean BrowserPage::Impl::OnDecidePolicy(WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type) {
    // Responses are left to WebKit's default handling; the policy below judges only navigations
    // and new windows.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    const auto navigation = WebKitNavigation::Of(decision, type);
    const auto verdict =
        Options.SiteOrigin.empty()
            ? NavigationPolicy::ForBrowserView(navigation.Uri, navigation.Target)
            : NavigationPolicy::ForSiteView(navigation.Uri, navigation.Target, Options.SiteOrigin);
    if (verdict == NavigationVerdict::Allow) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    // Without a launcher the request is simply dropped. The launcher applies its own checks and
    // may still refuse, and its outcome is not used here.
    if (verdict == NavigationVerdict::OpenInBrowser && Options.Launcher) {
        Options.Launcher->Open(navigation.Uri,
                               NavigationPolicy::IsFromUser(navigation.Target, navigation.Cause));
    }
    return TRUE;
}

void BrowserPage::Impl::OnLoadChanged(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) {
        FailedAddress.clear();
        Owner.NavigationStarted.Raise();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        // After a failure the view's current address need not be the one that failed, so the
        // remembered one takes precedence.
        std::string reached = FailedAddress;
        if (reached.empty()) reached = Owner.CurrentAddress();
        Owner.NavigationFinished.Raise(reached);
    }
}

BrowserPage::BrowserPage(BrowserPageOptions options)
    : impl_(std::make_unique<Impl>(*this, std::move(options))) {
    // Build must come first: it creates the view and the spinner that the next calls use.
    NativeAccess::SetContent(*this, impl_->Build());
    ShowSpinner();
    if (!impl_->Options.StartAddress.empty()) Load(impl_->Options.StartAddress);
}

BrowserPage::~BrowserPage() {
    // The tick callback and three of the signal handlers carry the Impl pointer, and the widgets
    // may outlive it, so both are cut off while it still exists.
    impl_->StopFade();
    g_signal_handlers_disconnect_by_data(impl_->View, impl_.get());
}

void BrowserPage::Load(const std::string& address) {
    webkit_web_view_load_uri(impl_->View, address.c_str());
}

std::string BrowserPage::CurrentAddress() const {
    const gchar* uri = webkit_web_view_get_uri(impl_->View);
    return uri != nullptr ? uri : "";
}

void BrowserPage::ShowSpinner() {
    gtk_widget_show(impl_->Spinner);
    gtk_spinner_start(GTK_SPINNER(impl_->Spinner));
}

void BrowserPage::HideSpinner() {
    gtk_spinner_stop(GTK_SPINNER(impl_->Spinner));
    gtk_widget_hide(impl_->Spinner);
}

bool BrowserPage::IsSpinnerRunning() const {
    gboolean active = FALSE;
    g_object_get(impl_->Spinner, "active", &active, nullptr);
    return active != FALSE;
}

void BrowserPage::SetContentOpacity(double opacity) {
    // A fade still running would overwrite this opacity on its next frame.
    impl_->StopFade();
    gtk_widget_set_opacity(impl_->Faded, opacity);
}

void BrowserPage::FadeInContent(std::chrono::milliseconds duration) {
    auto& impl = *impl_;
    impl.StopFade();
    // Starting from the current opacity lets a new fade take over from an interrupted one without
    // a jump.
    impl.FadeFrom = gtk_widget_get_opacity(impl.Faded);
    // At least 1 ms, because the tick callback divides by the duration.
    impl.FadeDuration = std::max(duration, std::chrono::milliseconds(1));
    impl.FadeStart = g_get_monotonic_time();
    impl.FadeTick = gtk_widget_add_tick_callback(
        impl.Faded,
        +[](GtkWidget* widget, GdkFrameClock*, gpointer data) -> gboolean {
            auto& self = *static_cast<Impl*>(data);
            // The clock counts microseconds and the duration milliseconds. For a 400 ms fade from
            // 0.2, 200 ms in gives t = 0.5, eased to 0.875, so the opacity is 0.2 + 0.8 * 0.875 =
            // 0.9.
            const double elapsed = static_cast<double>(g_get_monotonic_time() - self.FadeStart) /
                                   1000.0 / static_cast<double>(self.FadeDuration.count());
            const double t = std::min(elapsed, 1.0);
            gtk_widget_set_opacity(widget, self.FadeFrom + (1.0 - self.FadeFrom) * EaseOutCubic(t));
            if (t < 1.0) return G_SOURCE_CONTINUE;
            // GTK drops the callback on G_SOURCE_REMOVE; clearing the id keeps StopFade from
            // removing it a second time.
            self.FadeTick = 0;
            return G_SOURCE_REMOVE;
        },
        impl_.get(), nullptr);
}

}  // namespace Velmora::Host::Linux
