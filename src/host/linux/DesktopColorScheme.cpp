/*
 * Follows the desktop's colour scheme through a chain of GLib callbacks: StartAsync asks for the
 * session bus, OnBus subscribes to the change signal and then reads the current value, and Finish
 * takes in the reply. Replies and signals both end in Set, which raises Changed only when the
 * preference flips. The first outcome, good or bad, completes the task that StartAsync hands out.
 * The callbacks carry a raw pointer to Impl, so after a cancelled call they must return without
 * touching it.
 */
#include "host/linux/DesktopColorScheme.h"

#include <gio/gio.h>

#include <optional>

#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Host::Linux {

namespace {

constexpr const char* kPortalBusName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearanceNamespace = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";

// The value inside however many variants wrap it (Read, the portal's first method, wraps the
// value once more than ReadOne and the change signal do).
std::optional<guint32> SchemeValue(GVariant* value) {
    // The extra reference lets the loop release `inner` the same way in each round while the
    // caller keeps its own.
    GVariant* inner = g_variant_ref(value);
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    std::optional<guint32> scheme;
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) scheme = g_variant_get_uint32(inner);
    g_variant_unref(inner);
    return scheme;
}

bool Cancelled(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

struct DesktopColorScheme::Impl {
    DesktopColorScheme& Owner;
    GCancellable* Cancellable = g_cancellable_new();
    GDBusConnection* Connection = nullptr;
    guint Subscription = 0;
    bool Started = false;
    bool PrefersDark = false;
    // A change signal came before the first read's answer, which is then older than it.
    bool Signalled = false;
    // Its awaiters never resume inside a GLib callback or the destructor.
    Runtime::TaskCompletionSource<bool> FirstAnswer{true};

    explicit Impl(DesktopColorScheme& owner) : Owner(owner) {}

    ~Impl() {
        // Calls still under way finish later with G_IO_ERROR_CANCELLED, which tells their
        // callbacks that this object is gone.
        g_cancellable_cancel(Cancellable);
        // Unsubscribing needs the connection, so it comes before the reference to it is dropped.
        if (Subscription != 0) g_dbus_connection_signal_unsubscribe(Connection, Subscription);
        if (Connection != nullptr) g_object_unref(Connection);
        g_object_unref(Cancellable);
        // Completes the task for those still waiting when no answer came; after an answer this
        // does nothing.
        FirstAnswer.TrySetResult(false);
    }

    void Set(guint32 scheme) {
        // Both NoPreference and PreferLight count as light. As PrefersDark starts false, a first
        // answer of light raises no event.
        const bool dark = scheme == static_cast<guint32>(Scheme::PreferDark);
        if (dark == PrefersDark) return;
        PrefersDark = dark;
        Owner.Changed.Raise(dark);
    }

    void Answered() { FirstAnswer.TrySetResult(PrefersDark); }

    // The reply type "(v)" makes GLib fail the call on a reply of another shape, so Finish can
    // take child 0 without a check. The timeout of -1 means the default one.
    void Read(const char* method, GAsyncReadyCallback done) {
        g_dbus_connection_call(Connection, kPortalBusName, kPortalPath, kSettingsInterface, method,
                               g_variant_new("(ss)", kAppearanceNamespace, kColorSchemeKey),
                               G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, Cancellable, done,
                               this);
    }

    static void OnBus(GObject*, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        GDBusConnection* connection = g_bus_get_finish(result, &error);
        if (connection == nullptr) {
            // `self` may already be destroyed when the call was cancelled, so the error is looked
            // at before the pointer is used.
            const bool cancelled = Cancelled(error);
            g_error_free(error);
            if (!cancelled) static_cast<Impl*>(self)->Answered();
            return;
        }
        auto* impl = static_cast<Impl*>(self);
        impl->Connection = connection;
        // Subscribing before reading leaves no gap in which a change could be missed. The
        // namespace is matched against the signal's first argument, so changes in other namespaces
        // are filtered out.
        impl->Subscription = g_dbus_connection_signal_subscribe(
            connection, kPortalBusName, kSettingsInterface, "SettingChanged", kPortalPath,
            kAppearanceNamespace, G_DBUS_SIGNAL_FLAGS_NONE, OnSettingChanged, impl, nullptr);
        impl->Read("ReadOne", OnReadOne);
    }

    // Portals older than ReadOne answer it with UnknownMethod; they have Read.
    static void OnReadOne(GObject* connection, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
        // Only this error leads to the second method; others, cancellation among them, go to
        // Finish, which also frees the error.
        if (reply == nullptr && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
            g_error_free(error);
            static_cast<Impl*>(self)->Read("Read", OnRead);
            return;
        }
        Finish(reply, error, self);
    }

    static void OnRead(GObject* connection, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        GVariant* reply =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
        Finish(reply, error, self);
    }

    // No portal, no such setting, or a value of another type: the desktop stays light.
    static void Finish(GVariant* reply, GError* error, gpointer self) {
        if (reply == nullptr) {
            const bool cancelled = Cancelled(error);
            g_error_free(error);
            if (!cancelled) static_cast<Impl*>(self)->Answered();
            return;
        }
        auto* impl = static_cast<Impl*>(self);
        GVariant* value = g_variant_get_child_value(reply, 0);
        const auto scheme = SchemeValue(value);
        g_variant_unref(value);
        g_variant_unref(reply);
        // The scheme is set before the task completes, so its result is the value just read. After
        // a signal the reply is dropped, since it could put an older value back.
        if (scheme && !impl->Signalled) impl->Set(*scheme);
        impl->Answered();
    }

    static void OnSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters, gpointer self) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
        const gchar* space = nullptr;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // The "&s" strings are borrowed from `parameters` and must not be freed, while "v" gives a
        // new reference that is released below.
        g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
        if (g_strcmp0(space, kAppearanceNamespace) == 0 && g_strcmp0(key, kColorSchemeKey) == 0) {
            auto* impl = static_cast<Impl*>(self);
            impl->Signalled = true;
            if (const auto scheme = SchemeValue(value)) impl->Set(*scheme);
        }
        g_variant_unref(value);
    }
};

DesktopColorScheme::DesktopColorScheme() : impl_(std::make_unique<Impl>(*this)) {}

DesktopColorScheme::~DesktopColorScheme() = default;

Runtime::Task<bool> DesktopColorScheme::StartAsync() {
    // Later calls start nothing and get the task of the first one.
    if (!impl_->Started) {
        impl_->Started = true;
        g_bus_get(G_BUS_TYPE_SESSION, impl_->Cancellable, Impl::OnBus, impl_.get());
    }
    return impl_->FirstAnswer.Task();
}

bool DesktopColorScheme::PrefersDark() const {
    return impl_->PrefersDark;
}

}  // namespace Velmora::Host::Linux
