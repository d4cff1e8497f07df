#include "host/linux/StatusNotifierIcon.h"

#include <gio/gio.h>
#include <unistd.h>

#include <string_view>

namespace Velmora::Host::Linux {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg name="revision" type="u"/>
      <arg name="parent" type="i"/>
    </signal>
  </interface>
</node>)xml";

// The menu: show, hide, a separator and quit.
struct MenuEntry {
    int Id;
    std::string_view TextKey;  // empty for the separator
};
constexpr MenuEntry kMenu[] = {
    {StatusNotifierIcon::ShowItem, IStatusIcon::ShowTextKey},
    {StatusNotifierIcon::HideItem, IStatusIcon::HideTextKey},
    {3, {}},
    {StatusNotifierIcon::QuitItem, IStatusIcon::QuitTextKey},
};

}  // namespace

struct StatusNotifierIcon::State {
    Options Settings;
    Runtime::Event<>* Changed = nullptr;
    GDBusConnection* Bus = nullptr;
    GDBusNodeInfo* Node = nullptr;
    GCancellable* Cancellable = nullptr;
    std::string BusName;
    guint ItemObject = 0;
    guint MenuObject = 0;
    guint NameOwner = 0;
    guint WatcherWatch = 0;
    guint HostSignal = 0;
    bool NameOwned = false;
    bool WatcherPresent = false;
    bool Registered = false;
    bool HostPresent = false;
    bool Shown = false;
    std::weak_ptr<State> Self;

    // The async calls' user data: the state while it lives.
    std::weak_ptr<State>* Handle() { return new std::weak_ptr<State>(Self); }
    static std::shared_ptr<State> Take(gpointer data) {
        auto* handle = static_cast<std::weak_ptr<State>*>(data);
        auto state = handle->lock();
        delete handle;
        return state;
    }

    void Update() {
        const bool shown = Registered && HostPresent;
        if (shown == Shown) return;
        Shown = shown;
        if (Changed != nullptr) Changed->Raise();
    }

    std::string Text(std::string_view key) const {
        return Settings.Do.Text ? Settings.Do.Text(key) : std::string(key);
    }

    GVariant* MenuItem(const MenuEntry& entry) const {
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
        if (entry.TextKey.empty()) {
            g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
        } else {
            const std::string label = Text(entry.TextKey);
            g_variant_builder_add(&properties, "{sv}", "label",
                                  g_variant_new_string(label.c_str()));
        }
        return g_variant_new("(ia{sv}@av)", entry.Id, &properties,
                             g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0));
    }

    GVariant* Layout() const {
        GVariantBuilder children;
        g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
        for (const auto& entry : kMenu) {
            g_variant_builder_add(&children, "v", MenuItem(entry));
        }
        GVariantBuilder root;
        g_variant_builder_init(&root, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&root, "{sv}", "children-display", g_variant_new_string("submenu"));
        return g_variant_new("(u(ia{sv}av))", 1u, 0, &root, &children);
    }

    void OnClicked(int id) const {
        const auto& act = Settings.Do;
        if (id == ShowItem && act.Show) act.Show();
        if (id == HideItem && act.Hide) act.Hide();
        if (id == QuitItem && act.Quit) act.Quit();
    }

    void Activate() const {
        const auto& act = Settings.Do;
        const bool visible = act.IsWindowVisible && act.IsWindowVisible();
        if (visible && act.Hide) act.Hide();
        if (!visible && act.Show) act.Show();
    }

    void Register() {
        if (!NameOwned || !WatcherPresent || Bus == nullptr) return;
        g_dbus_connection_call(Bus, WatcherName, WatcherPath, WatcherInterface,
                               "RegisterStatusNotifierItem", g_variant_new("(s)", BusName.c_str()),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, Cancellable,
                               &State::OnRegistered, Handle());
    }

    void AskForHost() {
        g_dbus_connection_call(
            Bus, WatcherName, WatcherPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", WatcherInterface, "IsStatusNotifierHostRegistered"),
            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, Cancellable, &State::OnHostAnswer,
            Handle());
    }

    static void OnRegistered(GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        auto state = Take(data);
        if (reply != nullptr) g_variant_unref(reply);
        const bool registered = error == nullptr;
        g_clear_error(&error);
        if (!state) return;
        state->Registered = registered && state->WatcherPresent;
        if (state->Registered) state->AskForHost();
        state->Update();
    }

    static void OnHostAnswer(GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        auto state = Take(data);
        g_clear_error(&error);
        bool present = false;
        if (reply != nullptr) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            present = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
                      g_variant_get_boolean(value) != FALSE;
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        if (!state) return;
        state->HostPresent = present;
        state->Update();
    }

    static void OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* signal, GVariant*, gpointer data) {
        auto* state = static_cast<State*>(data);
        if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0) {
            state->HostPresent = true;
            state->Update();
        } else if (g_strcmp0(signal, "StatusNotifierHostUnregistered") == 0 && state->Registered) {
            state->AskForHost();
        }
    }

    static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        auto* state = static_cast<State*>(data);
        state->WatcherPresent = true;
        state->Register();
    }

    static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
        auto* state = static_cast<State*>(data);
        state->WatcherPresent = false;
        state->Registered = false;
        state->HostPresent = false;
        state->Update();
    }

    static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer data) {
        auto* state = static_cast<State*>(data);
        state->NameOwned = true;
        state->Register();
    }

    static void OnNameLost(GDBusConnection*, const gchar*, gpointer data) {
        auto* state = static_cast<State*>(data);
        state->NameOwned = false;
        state->Registered = false;
        state->Update();
    }

    static void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer data) {
        auto* state = static_cast<State*>(data);
        const std::string_view name = method;
        if (g_strcmp0(interface, kItemInterface) == 0) {
            if (name == "Activate" || name == "SecondaryActivate") state->Activate();
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        if (name == "GetLayout") {
            g_dbus_method_invocation_return_value(invocation, state->Layout());
        } else if (name == "GetGroupProperties") {
            GVariantIter* ids = nullptr;
            g_variant_get(parameters, "(aias)", &ids, nullptr);
            GVariantBuilder found;
            g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
            gint32 id = 0;
            while (g_variant_iter_next(ids, "i", &id)) {
                for (const auto& entry : kMenu) {
                    if (entry.Id != id) continue;
                    GVariant* item = state->MenuItem(entry);
                    GVariant* properties = g_variant_get_child_value(item, 1);
                    g_variant_builder_add(&found, "(i@a{sv})", id, properties);
                    g_variant_unref(g_variant_ref_sink(item));
                }
            }
            g_variant_iter_free(ids);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &found));
        } else if (name == "GetProperty") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(v)", g_variant_new_string("")));
        } else if (name == "Event") {
            gint32 id = 0;
            const gchar* eventId = nullptr;
            g_variant_get(parameters, "(i&svu)", &id, &eventId, nullptr, nullptr);
            const bool clicked = g_strcmp0(eventId, "clicked") == 0;
            g_dbus_method_invocation_return_value(invocation, nullptr);
            if (clicked) state->OnClicked(id);
        } else if (name == "EventGroup") {
            GVariantIter* events = nullptr;
            g_variant_get(parameters, "(a(isvu))", &events);
            gint32 id = 0;
            const gchar* eventId = nullptr;
            std::vector<int> clicked;
            while (g_variant_iter_next(events, "(i&svu)", &id, &eventId, nullptr, nullptr)) {
                if (g_strcmp0(eventId, "clicked") == 0) clicked.push_back(id);
            }
            g_variant_iter_free(events);
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
            for (int item : clicked) state->OnClicked(item);
        } else if (name == "AboutToShow") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        } else if (name == "AboutToShowGroup") {
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                              g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
        } else {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR,
                                                  G_DBUS_ERROR_UNKNOWN_METHOD, "unknown method");
        }
    }

    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar*,
                                const gchar* interface, const gchar* property, GError**,
                                gpointer data) {
        auto* state = static_cast<State*>(data);
        const std::string_view name = property;
        const auto& settings = state->Settings;
        if (g_strcmp0(interface, kMenuInterface) == 0) {
            if (name == "Version") return g_variant_new_uint32(3);
            if (name == "TextDirection") return g_variant_new_string("ltr");
            if (name == "Status") return g_variant_new_string("normal");
            return g_variant_new_strv(nullptr, 0);
        }
        if (name == "Category") return g_variant_new_string("ApplicationStatus");
        if (name == "Id") return g_variant_new_string(settings.Id.c_str());
        if (name == "Title") return g_variant_new_string(settings.Title.c_str());
        if (name == "Status") return g_variant_new_string("Active");
        if (name == "WindowId") return g_variant_new_int32(0);
        if (name == "IconName") return g_variant_new_string(settings.IconName.c_str());
        if (name == "IconThemePath") return g_variant_new_string("");
        if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        if (name == "Menu") return g_variant_new_object_path(MenuPath);
        // ToolTip: no icon, the title, no body.
        return g_variant_new("(s@a(iiay)ss)", "",
                             g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                             settings.Title.c_str(), "");
    }
};

StatusNotifierIcon::StatusNotifierIcon(Options options) : state_(std::make_shared<State>()) {
    auto& state = *state_;
    state.Self = state_;
    state.Settings = std::move(options);
    state.Changed = &shownChanged_;
    state.Bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (state.Bus == nullptr) return;
    state.Cancellable = g_cancellable_new();
    state.Node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {&State::OnMethod, &State::OnProperty, nullptr, {}};
    state.ItemObject = g_dbus_connection_register_object(
        state.Bus, ItemPath, g_dbus_node_info_lookup_interface(state.Node, kItemInterface), &vtable,
        &state, nullptr, nullptr);
    state.MenuObject = g_dbus_connection_register_object(
        state.Bus, MenuPath, g_dbus_node_info_lookup_interface(state.Node, kMenuInterface), &vtable,
        &state, nullptr, nullptr);
    state.BusName = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
    state.HostSignal = g_dbus_connection_signal_subscribe(
        state.Bus, WatcherName, WatcherInterface, nullptr, WatcherPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &State::OnWatcherSignal, &state, nullptr);
    state.NameOwner = g_bus_own_name_on_connection(
        state.Bus, state.BusName.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        &State::OnNameAcquired, &State::OnNameLost, &state, nullptr);
    state.WatcherWatch = g_bus_watch_name_on_connection(
        state.Bus, WatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, &State::OnWatcherAppeared,
        &State::OnWatcherVanished, &state, nullptr);
}

StatusNotifierIcon::~StatusNotifierIcon() {
    auto& state = *state_;
    if (state.Bus == nullptr) return;
    g_cancellable_cancel(state.Cancellable);
    g_bus_unwatch_name(state.WatcherWatch);
    g_bus_unown_name(state.NameOwner);
    g_dbus_connection_signal_unsubscribe(state.Bus, state.HostSignal);
    g_dbus_connection_unregister_object(state.Bus, state.ItemObject);
    g_dbus_connection_unregister_object(state.Bus, state.MenuObject);
    g_dbus_node_info_unref(state.Node);
    g_object_unref(state.Cancellable);
    g_object_unref(state.Bus);
}

bool StatusNotifierIcon::IsShown() const {
    return state_->Shown;
}

const std::string& StatusNotifierIcon::BusName() const {
    return state_->BusName;
}

}  // namespace Velmora::Host::Linux
