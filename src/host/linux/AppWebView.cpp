/*
 * Hosts the page in a WebKitGTK view and joins it to C++. Create builds the content manager,
 * settings and view and connects the signals, whose handlers find the Impl through their user-data
 * pointer. A message from the page goes through OnMessage to the bridge, which answers through the
 * reply kept for it; the bridge reaches the page through the Impl as its page port. A committed
 * load or an ended web process drops the waiting frame and ends the bridge's session. Destroy must
 * run before the Impl is freed, because signals and frame callbacks hold its bare address.
 */
#include "host/linux/AppWebView.h"

#include <chrono>
#include <iostream>

#include "components/interop/InteropProtocol.h"
#include "host/linux/BridgeNames.h"
#include "host/linux/ContentSecurityPolicy.h"
#include "host/linux/IPagePort.h"
#include "host/linux/NavigationPolicy.h"
#include "host/linux/PermissionPolicy.h"
#include "host/linux/ThemeHandlers.h"
#include "host/linux/UriParts.h"
#include "host/linux/native/FileChooserDialog.h"
#include "host/linux/native/NativeAccess.h"
#include "host/linux/native/WebKitEnvironment.h"
#include "host/linux/native/WebKitNavigation.h"

namespace Velmora::Host::Linux {

namespace {

// A web process that keeps crashing is not restarted more than this often in a row.
constexpr int kMaxQuickRestarts = 3;
constexpr auto kQuickRestartWindow = std::chrono::seconds(10);

std::string CorsPatternFor(const std::string& apiBaseAddress) {
    // Patterns name scheme and host; one with a port never matches.
    const auto parts = UriParts::Parse(apiBaseAddress);
    // The path of the base address is left out: the pattern covers every path of the host.
    return parts->Scheme + "://" + parts->Host + "/*";
}

// Goes through all of WebKit's features to find the one with this identifier; an unknown
// identifier changes nothing.
void EnableFeature(WebKitSettings* settings, const char* identifier) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0) {
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
        }
    }
    // The features belong to the list, so it is released only after the loop.
    webkit_feature_list_unref(features);
}

// Video and display capture are tested before audio, so a request for camera and microphone
// together counts as Camera and is not judged as a mere microphone request.
PermissionKind KindOf(WebKitPermissionRequest* request) {
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return PermissionKind::Other;
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_video_device(media) ||
        webkit_user_media_permission_is_for_display_device(media)) {
        return PermissionKind::Camera;
    }
    return webkit_user_media_permission_is_for_audio_device(media) ? PermissionKind::Microphone
                                                                   : PermissionKind::Other;
}

}  // namespace

// The bridge keeps a reference to this object as its page port, and GTK callbacks hold its
// address, so it must stay where it was made; AppWebView holds it by unique_ptr and cannot be
// copied.
struct AppWebView::Impl : IPagePort {
    AppWebView& Owner;
    AppWebViewOptions Options;
    WebBridge Bridge{*this};
    WebKitWebView* View = nullptr;
    WebKitUserContentManager* Content = nullptr;
    Runtime::EventSubscription MicrophoneClosed;
    // Zero means that nothing is scheduled. At most one of the two ids is set at a time, since
    // RequestFrame returns early when either is.
    guint TickId = 0;
    guint IdleFlushId = 0;
    int QuickRestarts = 0;
    // Starts at the clock's epoch. The first end of a web process counts as 1 whatever the clock
    // says, as QuickRestarts is still 0.
    std::chrono::steady_clock::time_point LastRestart{};
    Runtime::EventSubscription ThemeChanged;

    Impl(AppWebView& owner, AppWebViewOptions options) : Owner(owner), Options(std::move(options)) {
        // Filled in here so that the scheme handler and AppWebView::BinaryData() share one
        // registry and the latter can dereference it without a check.
        if (!Options.BinaryData) {
            Options.BinaryData = std::make_shared<Components::BinaryDataRegistry>();
        }
    }

    void Create();
    void InstallFirstPaintStamp();
    void FollowTheme();
    void ApplyBackground();
    void Destroy();

    // IPagePort
    void RunScript(std::string script) override {
        // No callback is given, so neither the script's result nor its error comes back here.
        webkit_web_view_evaluate_javascript(View, script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
    void RequestFrame() override;

    void CancelFrame() {
        // The tick callback belongs to the view, so this has to run while the view still exists.
        // Clearing the ids lets RequestFrame schedule again.
        if (TickId != 0) gtk_widget_remove_tick_callback(GTK_WIDGET(View), TickId);
        if (IdleFlushId != 0) g_source_remove(IdleFlushId);
        TickId = 0;
        IdleFlushId = 0;
    }

    void OnMessage(JSCValue* value, WebKitScriptMessageReply* reply);
    gboolean OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void OnWebProcessTerminated();
};

void AppWebView::Impl::Create() {
    WebKitEnvironment& environment = WebKitEnvironment::Instance();
    WebKitWebContext* context = environment.Context();
    // The page's files, its binary data, the policy and the theme are handed over before the view
    // exists, so the first load already finds them.
    environment.ServeApp(
        {Options.Assets, Options.BinaryData,
         ContentSecurityPolicy::ForApiBaseAddress(Options.ApiBaseAddress, Options.ImageOrigins),
         Options.Theme});
    if (!Options.DownloadFolder.empty()) environment.SetDownloadFolder(Options.DownloadFolder);

    // This reference is the Impl's own, beside the one the view takes, and is given back in
    // Destroy.
    Content = webkit_user_content_manager_new();
    const std::string handler(BridgeNames::MessageHandler);
    webkit_user_content_manager_register_script_message_handler_with_reply(Content, handler.c_str(),
                                                                           nullptr);
    // The handler's name is the signal's detail, so the callback runs only for messages sent to
    // this handler.
    const std::string signal = "script-message-with-reply-received::" + handler;
    g_signal_connect(Content, signal.c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self) -> gboolean {
                         static_cast<Impl*>(self)->OnMessage(value, reply);
                         // TRUE tells WebKit that the reply is taken care of; the answer itself
                         // may come long after the signal has returned.
                         return TRUE;
                     }),
                     this);
    if (Options.Stamp) InstallFirstPaintStamp();

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(settings,
                                                             !Options.PlayMediaWithoutUserGesture);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_mediasource(settings, TRUE);
    if (Options.Automation && Options.MockCaptureDevices) {
        webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
        // WebKit grants its generated devices without asking unless told to ask: the tests
        // must see the host's permission decision as a real microphone would meet it.
        EnableFeature(settings, "MockCaptureDevicesPrompt");
    }
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // The app's screens are flat documents: drawing them without the compositor's GL layers
    // saves the web process about 70 MiB at idle and does not slow down the first paint.
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Under automation the page's console goes to standard output, for the test logs.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, Options.Automation);

    // WebKit accepts the context, the content manager and the automation flag only while the view
    // is constructed, hence g_object_new with properties and not setters afterwards.
    View = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", Content, "settings",
        settings, "is-controlled-by-automation", Options.Automation ? TRUE : FALSE, nullptr));
    // A new widget has a floating reference. Sinking it makes it the Impl's own, so the view lives
    // until Destroy even if its container lets go of it first.
    g_object_ref_sink(View);
    g_object_unref(settings);

    const std::string pattern = CorsPatternFor(Options.ApiBaseAddress);
    // WebKit reads the list up to the closing null pointer.
    const gchar* allowList[] = {pattern.c_str(), nullptr};
    webkit_web_view_set_cors_allowlist(View, allowList);

    g_signal_connect(View, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                         return static_cast<Impl*>(self)->OnDecidePolicy(decision, type);
                     }),
                     this);
    // Returning no widget keeps WebKit from opening a second view; where a new-window request goes
    // is decided in OnDecidePolicy.
    g_signal_connect(View, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*,
                                    gpointer) -> GtkWidget* { return nullptr; }),
                     nullptr);
    g_signal_connect(View, "permission-request",
                     G_CALLBACK(+[](WebKitWebView* view, WebKitPermissionRequest* request,
                                    gpointer self) -> gboolean {
                         // The address is null before anything is loaded; the policy then gets an
                         // empty one. A missing microphone gate counts as closed.
                         const gchar* uri = webkit_web_view_get_uri(view);
                         const auto& microphone = static_cast<Impl*>(self)->Options.Microphone;
                         if (PermissionPolicy::Allows(KindOf(request), uri ? uri : "",
                                                      microphone && microphone->IsOpen())) {
                             webkit_permission_request_allow(request);
                         } else {
                             webkit_permission_request_deny(request);
                         }
                         // The request has been allowed or denied by now, so WebKit's default
                         // handling is stopped.
                         return TRUE;
                     }),
                     this);
    g_signal_connect(View, "run-file-chooser",
                     G_CALLBACK(+[](WebKitWebView* view, WebKitFileChooserRequest* request,
                                    gpointer) -> gboolean {
                         FileChooserDialog::Run(view, request);
                         // TRUE keeps WebKit from showing its own file chooser as well.
                         return TRUE;
                     }),
                     nullptr);
    g_signal_connect(View, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         // A committed load replaced the document: its bridge session is over.
                         if (event == WEBKIT_LOAD_COMMITTED) {
                             auto* impl = static_cast<Impl*>(self);
                             // The waiting frame goes first, so that a flush asked for by the old
                             // document's session does not run against the new document.
                             impl->CancelFrame();
                             impl->Bridge.PageLost("the page was loaded again");
                         }
                     }),
                     this);
    g_signal_connect(
        View, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
            static_cast<Impl*>(self)->OnWebProcessTerminated();
        }),
        this);
    g_signal_connect(View, "close", G_CALLBACK(+[](WebKitWebView* view, gpointer self) {
                         // A view outside any window is its own toplevel, hence the type check.
                         // GTK only queues the close here, so the Impl still exists when
                         // CloseRequested is raised after it.
                         GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
                         if (GTK_IS_WINDOW(toplevel)) gtk_window_close(GTK_WINDOW(toplevel));
                         static_cast<Impl*>(self)->Owner.CloseRequested.Raise();
                     }),
                     this);
    g_signal_connect(View, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         // Frames stop while unmapped; queued messages go out at idle instead.
                         auto* impl = static_cast<Impl*>(self);
                         // GTK has already cleared the mapped flag when this handler runs, so
                         // RequestFrame takes its idle branch. An idle flush that is already
                         // waiting needs no change.
                         if (impl->TickId != 0) {
                             impl->CancelFrame();
                             impl->RequestFrame();
                         }
                     }),
                     this);
    environment.AddAppView(View);
    if (Options.Automation) environment.EnableAutomation(View);
    if (Options.Theme) FollowTheme();
    if (Options.Microphone) {
        // The recording the gate was opened for is over: whatever the page still captures ends,
        // and the engine forgets the grant it would otherwise reuse for the page's next request.
        MicrophoneClosed = Options.Microphone->Closed.Subscribe([this] {
            // The subscription captures the Impl's address; Destroy resets it before the view
            // goes.
            if (View != nullptr) {
                webkit_web_view_set_microphone_capture_state(View, WEBKIT_MEDIA_CAPTURE_STATE_NONE);
            }
        });
    }
}

// The view's background is the theme's from before the first load on, so that nothing light
// shows before the page paints in a dark theme (the page is served with the theme as well).
void AppWebView::Impl::FollowTheme() {
    // The subscription reports only later changes, so the present colour is applied once by hand.
    ApplyBackground();
    ThemeChanged = Options.Theme->Changed.Subscribe([this] { ApplyBackground(); });
    ThemeHandlers::Add(Bridge, Options.Theme);
}

void AppWebView::Impl::ApplyBackground() {
    GdkRGBA color{};
    const std::string text(Options.Theme->BackgroundColor());
    // A colour GDK cannot parse leaves the background as it was.
    if (gdk_rgba_parse(&color, text.c_str())) webkit_web_view_set_background_color(View, &color);
}

// The page's reports come from a script world of their own: the page's scripts cannot reach the
// handler, and the stamp writes only the events it knows, at its own time.
void AppWebView::Impl::InstallFirstPaintStamp() {
    const std::string world(FirstPaintStamp::WorldName);
    const std::string handler(FirstPaintStamp::MessageHandler);
    // The handler is registered in the same named world the script is injected into; in another
    // world the script would not find it.
    webkit_user_content_manager_register_script_message_handler_in_world(Content, handler.c_str(),
                                                                         world.c_str());
    const std::string signal = "script-message-received::" + handler;
    g_signal_connect(
        Content, signal.c_str(),
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
            JSCValue* value = webkit_javascript_result_get_js_value(result);
            // Anything but a string is dropped before it reaches the stamp.
            if (!jsc_value_is_string(value)) return;
            // The text is a fresh allocation that this callback has to free.
            gchar* text = jsc_value_to_string(value);
            static_cast<Impl*>(self)->Options.Stamp->MarkFromPage(text);
            g_free(text);
        }),
        this);
    const std::string source = Options.Stamp->PageScript();
    // Injected at document start, the script is in place before the page's own scripts run; only
    // the top frame gets it, so embedded frames report nothing.
    WebKitUserScript* script = webkit_user_script_new_for_world(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(Content, script);
    // The content manager holds its own reference to the script.
    webkit_user_script_unref(script);
}

// Takes the view down in an order that keeps late callbacks away from the Impl: subscriptions and
// the waiting frame first, then the environment's records of the view, then the signals, and the
// widget last. A null View makes a second call do nothing.
void AppWebView::Impl::Destroy() {
    if (View == nullptr) return;
    ThemeChanged.Reset();
    MicrophoneClosed.Reset();
    CancelFrame();
    WebKitEnvironment::Instance().ForgetAutomationView(View);
    WebKitEnvironment::Instance().ForgetAppView(View);
    // Destroying the widget can emit signals such as "unmap", so the handlers that use the Impl
    // are cut off before. Those connected with null data stay, as they never touch it.
    g_signal_handlers_disconnect_by_data(View, this);
    g_signal_handlers_disconnect_by_data(Content, this);
    gtk_widget_destroy(GTK_WIDGET(View));
    g_object_unref(View);
    g_object_unref(Content);
    View = nullptr;
}

// Merges requests: however many come before the next frame, they lead to a single Flush. A mapped
// view flushes with its frame clock; an unmapped one gets no frames and uses an idle source.
void AppWebView::Impl::RequestFrame() {
    if (TickId != 0 || IdleFlushId != 0) return;
    if (gtk_widget_get_mapped(GTK_WIDGET(View))) {
        TickId = gtk_widget_add_tick_callback(
            GTK_WIDGET(View),
            +[](GtkWidget*, GdkFrameClock*, gpointer self) -> gboolean {
                auto* impl = static_cast<Impl*>(self);
                // Cleared before the flush, so that a frame requested during it is scheduled and
                // not mistaken for this one, and so that CancelFrame never removes a callback that
                // has already run.
                impl->TickId = 0;
                impl->Bridge.Flush();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
    } else {
        // The default priority puts the flush ahead of ordinary idle work, which GLib runs at a
        // lower one.
        IdleFlushId = g_idle_add_full(
            G_PRIORITY_DEFAULT,
            +[](gpointer self) -> gboolean {
                auto* impl = static_cast<Impl*>(self);
                impl->IdleFlushId = 0;
                impl->Bridge.Flush();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
    }
}

// Takes a message only when it is a string and the view is at an address of the app; otherwise the
// page's call is answered with an error at once. Accepted text goes to the bridge with two
// callbacks, one for a JSON result and one for an error.
void AppWebView::Impl::OnMessage(JSCValue* value, WebKitScriptMessageReply* reply) {
    const gchar* pageUri = webkit_web_view_get_uri(View);
    if (!jsc_value_is_string(value) || pageUri == nullptr ||
        !NavigationPolicy::IsAppAddress(pageUri)) {
        webkit_script_message_reply_return_error_message(reply, "message refused");
        return;
    }
    gchar* text = jsc_value_to_string(value);
    std::string message(text);
    g_free(text);

    // Owns one reference to the reply and to the message's script context until the bridge has
    // answered. The reply's value is made in that context, the one WebKit keeps for messages and
    // their replies: values of a context of our own left WebKit's broken, and the host crashed
    // when WebKit let its context go after ten idle seconds.
    struct Pending {
        WebKitScriptMessageReply* Reply;
        JSCContext* Context;
        Pending(WebKitScriptMessageReply* reply, JSCContext* context)
            : Reply(webkit_script_message_reply_ref(reply)),
              Context(JSC_CONTEXT(g_object_ref(context))) {}
        ~Pending() {
            webkit_script_message_reply_unref(Reply);
            g_object_unref(Context);
        }
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
    };
    // Both callbacks share one Pending; the references are released when the last copy of either
    // callback is gone.
    auto pending = std::make_shared<Pending>(reply, jsc_value_get_context(value));
    WebBridge::Reply answer{
        [pending](std::string json) {
            JSCValue* result = jsc_value_new_from_json(pending->Context, json.c_str());
            // Text that is not valid JSON gives no value; the page then gets an error and is not
            // left waiting.
            if (result == nullptr) {
                webkit_script_message_reply_return_error_message(pending->Reply,
                                                                 "invalid reply from the host");
                return;
            }
            webkit_script_message_reply_return_value(pending->Reply, result);
            g_object_unref(result);
        },
        [pending](std::string error) {
            webkit_script_message_reply_return_error_message(pending->Reply, error.c_str());
        }};
    Bridge.Receive(message, std::move(answer));
}

// Responses are judged by whether WebKit can show their type, other decisions by the navigation
// policy. TRUE means that the decision was made here.
gboolean AppWebView::Impl::OnDecidePolicy(WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
        // FALSE leaves a type that WebKit can show to its default handling.
        return FALSE;
    }
    const auto navigation = WebKitNavigation::Of(decision, type);
    switch (NavigationPolicy::ForAppView(navigation.Uri, navigation.Target)) {
        case NavigationVerdict::Allow:
            webkit_policy_decision_use(decision);
            break;
        case NavigationVerdict::OpenInBrowser:
            // The view itself stays where it is. Without a launcher the link simply goes nowhere;
            // with one, the launcher is also told whether the user caused the navigation.
            webkit_policy_decision_ignore(decision);
            if (Options.Launcher) {
                Options.Launcher->Open(navigation.Uri, NavigationPolicy::IsFromUser(
                                                           navigation.Target, navigation.Cause));
            }
            break;
        case NavigationVerdict::Refuse:
            webkit_policy_decision_ignore(decision);
            break;
    }
    return TRUE;
}

void AppWebView::Impl::OnWebProcessTerminated() {
    CancelFrame();
    Bridge.PageLost("the web process ended");
    const auto now = std::chrono::steady_clock::now();
    // The time is measured from the previous end, not from the first of the series. Ends at 0, 5,
    // 12 and 20 seconds count 1, 2, 3 and 4, and the fourth is over the limit of 3, so the page
    // stays down. A gap of ten seconds or more starts again at 1.
    QuickRestarts = now - LastRestart < kQuickRestartWindow ? QuickRestarts + 1 : 1;
    LastRestart = now;
    if (QuickRestarts > kMaxQuickRestarts) {
        std::cerr << "velmora: the page's web process keeps ending; not restarting it" << std::endl;
        return;
    }
    // Recovery goes to the start page, not to the address shown before the crash.
    webkit_web_view_load_uri(View, Options.StartPage.c_str());
}

AppWebView::AppWebView(AppWebViewOptions options)
    : impl_(std::make_unique<Impl>(*this, std::move(options))) {
    // The Impl already refers to this object, which is still being constructed. CloseRequested is
    // declared before impl_, so it exists before the signals are connected and outlives the Impl.
    impl_->Create();
}

AppWebView::~AppWebView() {
    impl_->Destroy();
}

WebBridge& AppWebView::Bridge() {
    return impl_->Bridge;
}

Components::BinaryDataRegistry& AppWebView::BinaryData() {
    return *impl_->Options.BinaryData;
}

// The token is appended as it is, without escaping.
std::string AppWebView::BinaryDataAddress(std::string_view token) {
    return std::string(AppAddresses::Origin) +
           std::string(Components::InteropProtocol::BinaryPathPrefix) + std::string(token);
}

void AppWebView::LoadStartPage() {
    webkit_web_view_load_uri(impl_->View, impl_->Options.StartPage.c_str());
}

std::string AppWebView::CurrentAddress() const {
    // WebKit gives null until something is loaded; callers get an empty string.
    const gchar* uri = webkit_web_view_get_uri(impl_->View);
    return uri != nullptr ? uri : "";
}

void AppWebView::TerminateWebProcess() {
    // The end comes back through OnWebProcessTerminated and counts towards the restart limit like
    // a real crash, so a fourth call in quick succession leaves the page down.
    webkit_web_view_terminate_web_process(impl_->View);
}

// The pointer is borrowed: the reference stays with the Impl, and the widget is destroyed with the
// AppWebView.
WebKitWebView* NativeAccess::View(AppWebView& view) {
    return view.impl_->View;
}

}  // namespace Velmora::Host::Linux
