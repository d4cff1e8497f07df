// A stand-in for the desktop's settings portal on a test's private session bus: it owns the real
// bus name (org.freedesktop.portal.Desktop) and serves the real interface
// (org.freedesktop.portal.Settings at /org/freedesktop/portal/desktop) with one setting of its
// own, org.freedesktop.appearance color-scheme, so that the client talks to it exactly as to the
// desktop's portal.
//
//   velmora-settings-portal [--color-scheme N] [--without-read-one]
//
// --without-read-one serves version 1 of the interface (Read and ReadAll only), as older portals
// do. Prints "ready" once it owns the name. Each line on standard input is a command, answered
// with "ok" once its signal is on the bus: a number sets color-scheme (0 no preference, 1 dark,
// 2 light) and signals the change; "contrast" signals a change of another appearance setting.
// Ends at the end of its input.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kBusName = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

// GDBus checks incoming calls against this description before OnMethod sees them, so unknown
// methods and wrong argument types never reach it.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="namespaces" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="ReadOne">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// State shared by the callbacks, which receive it as their user data. It lives in main's frame and
// outlasts the loop, and the callbacks run on the loop's thread, so it needs no lock.
struct Portal {
    guint32 ColorScheme = 0;
    // Decides both whether ReadOne is answered and which version number is reported, which keeps
    // the two consistent.
    bool ReadOne = true;
    GDBusConnection* Connection = nullptr;
    GMainLoop* Loop = nullptr;
};

// Replying uses up the invocation, so a caller must return right after this.
void ReturnNotFound(GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "Requested setting not found");
}

// Answers the three methods from the current ColorScheme. Each path replies exactly once, and a
// call that is neither ReadAll nor ReadOne can only be Read.
void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* portal = static_cast<Portal*>(data);
    if (std::strcmp(method, "ReadAll") == 0) {
        // Builds a map with one namespace holding one setting; for scheme 1 that is
        // {"org.freedesktop.appearance": {"color-scheme": <uint32 1>}}. Each open needs its close,
        // and g_variant_new then consumes the builder, so nothing is left to free.
        GVariantBuilder settings;
        g_variant_builder_init(&settings, G_VARIANT_TYPE("a{sa{sv}}"));
        g_variant_builder_open(&settings, G_VARIANT_TYPE("{sa{sv}}"));
        g_variant_builder_add(&settings, "s", kAppearance);
        g_variant_builder_open(&settings, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&settings, "{sv}", kColorScheme,
                              g_variant_new_uint32(portal->ColorScheme));
        g_variant_builder_close(&settings);
        g_variant_builder_close(&settings);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sa{sv}})", &settings));
        return;
    }
    const bool readOne = std::strcmp(method, "ReadOne") == 0;
    // The introspection data declares ReadOne in either mode, so GDBus lets the call through and
    // version 1 has to be imitated here with the bus's own error name.
    if (readOne && !portal->ReadOne) {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No such method 'ReadOne'");
        return;
    }
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    // The & in the format borrows the strings from the parameters, so they must not be freed.
    g_variant_get(parameters, "(&s&s)", &space, &key);
    if (std::strcmp(space, kAppearance) != 0 || std::strcmp(key, kColorScheme) != 0) {
        ReturnNotFound(invocation);
        return;
    }
    // For scheme 1, ReadOne replies (<uint32 1>) and Read replies (<<uint32 1>>). The new value is
    // a floating reference that the reply takes over.
    GVariant* value = g_variant_new_uint32(portal->ColorScheme);
    // Read, the first version's method, wraps the value in one variant more than ReadOne.
    if (!readOne) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

// The value's type must match the "u" declared in the introspection data. A null return must come
// with the error set.
GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* property, GError** error, gpointer data) {
    if (std::strcmp(property, "version") == 0) {
        return g_variant_new_uint32(static_cast<Portal*>(data)->ReadOne ? 2 : 1);
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return nullptr;
}

// Broadcasts the change to all listeners. Emitting only queues the message, so the flush is what
// makes it true that the signal has left before OnInput prints "ok". The tuple takes over the
// floating value.
void Signal(Portal& portal, const char* key, GVariant* value) {
    g_dbus_connection_emit_signal(portal.Connection, nullptr, kPath, kInterface, "SettingChanged",
                                  g_variant_new("(ssv)", kAppearance, key, value), nullptr);
    g_dbus_connection_flush_sync(portal.Connection, nullptr, nullptr);
}

// Handles one line per call and keeps the watch alive until a read gives no line, at the end of
// input or on an error; then it stops the loop, and main cleans up.
gboolean OnInput(GIOChannel* channel, GIOCondition, gpointer data) {
    auto* portal = static_cast<Portal*>(data);
    gchar* line = nullptr;
    if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        g_main_loop_quit(portal->Loop);
        return G_SOURCE_REMOVE;
    }
    // g_strstrip trims the line in place and returns the same pointer, so the text is copied
    // before the line is freed.
    const std::string command = g_strstrip(line);
    g_free(line);
    if (command == "contrast") {
        // Only a signal: the portal's state stays the same, and reading "contrast" is still
        // answered with NotFound.
        Signal(*portal, "contrast", g_variant_new_uint32(1));
    } else if (!command.empty()) {
        // Stored before the signal goes out, so a client that reads again on receiving it gets the
        // new value. Text that does not start with a number counts as 0. An empty line changes
        // nothing but is still answered.
        portal->ColorScheme = static_cast<guint32>(std::strtoul(command.c_str(), nullptr, 10));
        Signal(*portal, kColorScheme, g_variant_new_uint32(portal->ColorScheme));
    }
    std::printf("ok\n");
    std::fflush(stdout);
    return G_SOURCE_CONTINUE;
}

void OnNameAcquired(GDBusConnection*, const gchar*, gpointer) {
    // Standard output to a pipe is buffered in blocks, so without the flush the waiting test would
    // not see the line.
    std::printf("ready\n");
    std::fflush(stdout);
}

// Also called when the name could not be acquired in the first place, for example because another
// process on the bus holds it.
void OnNameLost(GDBusConnection*, const gchar* name, gpointer data) {
    std::fprintf(stderr, "settings portal stand-in: cannot own %s\n", name);
    g_main_loop_quit(static_cast<Portal*>(data)->Loop);
}

}  // namespace

int main(int argc, char** argv) {
    Portal portal;
    for (int i = 1; i < argc; ++i) {
        // Without a following value the option falls through to the usage message and exit code 2.
        if (std::strcmp(argv[i], "--color-scheme") == 0 && i + 1 < argc) {
            portal.ColorScheme = static_cast<guint32>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--without-read-one") == 0) {
            portal.ReadOne = false;
        } else {
            std::fprintf(stderr, "usage: %s [--color-scheme N] [--without-read-one]\n", argv[0]);
            return 2;
        }
    }
    GError* error = nullptr;
    portal.Connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (portal.Connection == nullptr) {
        std::fprintf(stderr, "settings portal stand-in: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    const GDBusInterfaceVTable vtable{OnMethod, OnGetProperty, nullptr, {}};
    // The object is registered before the name is requested, so a client that sees the name appear
    // finds the interface already served.
    g_dbus_connection_register_object(portal.Connection, kPath, node->interfaces[0], &vtable,
                                      &portal, nullptr, nullptr);
    // Must exist before the name is requested and input is watched, since OnNameLost and OnInput
    // quit it.
    portal.Loop = g_main_loop_new(nullptr, FALSE);
    const guint owner =
        g_bus_own_name_on_connection(portal.Connection, kBusName, G_BUS_NAME_OWNER_FLAGS_NONE,
                                     OnNameAcquired, OnNameLost, &portal, nullptr);
    GIOChannel* input = g_io_channel_unix_new(0);
    // The hang-up condition matters: when the test closes the pipe, it wakes OnInput, whose read
    // then finds the end of input.
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput,
                   &portal);
    g_main_loop_run(portal.Loop);
    // The name is given up while the connection is still held, and the connection is released
    // last.
    g_bus_unown_name(owner);
    g_io_channel_unref(input);
    g_main_loop_unref(portal.Loop);
    g_dbus_node_info_unref(node);
    g_object_unref(portal.Connection);
    return 0;
}
