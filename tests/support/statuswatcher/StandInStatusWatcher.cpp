/*
 * Plays the desktop's status-notifier watcher over GDBus. The constructor opens a bus connection,
 * exports one object on it and then asks for the well-known name; GDBus later calls back into the
 * static handlers, which get the instance through the user-data pointer. Registrations arriving as
 * method calls change the item list and the host flag, property reads answer from these two, and
 * changes go out as signals. The name and method callbacks need a running main loop, so a new
 * instance is not ready until its context has been iterated.
 */
#include "statuswatcher/StandInStatusWatcher.h"

#include <gio/gio.h>

#include <stdexcept>

namespace Velmora::Testing {

namespace {

constexpr const char* kName = "org.kde.StatusNotifierWatcher";
constexpr const char* kPath = "/StatusNotifierWatcher";
constexpr const char* kInterface = "org.kde.StatusNotifierWatcher";

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)xml";

}  // namespace

StandInStatusWatcher::StandInStatusWatcher(bool hostRegistered) : hostRegistered_(hostRegistered) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address != nullptr) {
        // A connection of its own, not the process-wide shared one, gives the watcher its own
        // unique bus name even when the client under test lives in the same process. It also lets
        // the destructor close the connection without cutting off others.
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
    }
    if (connection_ == nullptr) {
        const std::string message = error != nullptr ? error->message : "no session bus";
        g_clear_error(&error);
        throw std::runtime_error("the stand-in watcher has no bus: " + message);
    }
    node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The empty setter slot fits the XML, where the properties are read-only.
    static const GDBusInterfaceVTable vtable = {&OnMethod, &OnProperty, nullptr, {}};
    object_ = g_dbus_connection_register_object(connection_, kPath, node_->interfaces[0], &vtable,
                                                this, nullptr, nullptr);
    // The name is requested after the object is exported, so a client that sees the name appear
    // finds the object already there. With DO_NOT_QUEUE a name that is already taken leads to the
    // lost callback instead of a wait, and owned_ stays false.
    owner_ = g_bus_own_name_on_connection(
        connection_, kName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection*, const gchar*, gpointer self) {
            static_cast<StandInStatusWatcher*>(self)->owned_ = true;
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
            static_cast<StandInStatusWatcher*>(self)->owned_ = false;
        },
        this, nullptr);
}

// Undoes the constructor in reverse: the name goes first, so clients see the watcher leave before
// its object and connection disappear.
StandInStatusWatcher::~StandInStatusWatcher() {
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(connection_, object_);
    g_dbus_node_info_unref(node_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
}

void StandInStatusWatcher::RegisterHost() {
    hostRegistered_ = true;
    Emit("StatusNotifierHostRegistered", nullptr);
}

// The null destination broadcasts the signal. A floating arguments variant is consumed by the
// call, and null stands for a signal without arguments.
void StandInStatusWatcher::Emit(const char* signal, GVariant* arguments) {
    g_dbus_connection_emit_signal(connection_, nullptr, kPath, kInterface, signal, arguments,
                                  nullptr);
}

void StandInStatusWatcher::OnMethod(GDBusConnection*, const char* sender, const char*, const char*,
                                    const char* method, GVariant* parameters,
                                    GDBusMethodInvocation* invocation, void* data) {
    auto* self = static_cast<StandInStatusWatcher*>(data);
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        // An object path names an item of the caller's own connection.
        const std::string item =
            service[0] == '/' ? std::string(sender) + service : std::string(service);
        // With sender ":1.7", the service "/Item" is stored as ":1.7/Item", while
        // "org.example.App" is stored unchanged. The string is a copy because service points into
        // the parameters, which the invocation owns and may release once it is answered.
        self->items_.push_back(item);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        self->Emit("StatusNotifierItemRegistered", g_variant_new("(s)", item.c_str()));
    } else {
        // A host's name is not kept. The first host flips the flag and raises the signal; later
        // ones just get their reply.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (!self->hostRegistered_) self->RegisterHost();
    }
}

GVariant* StandInStatusWatcher::OnProperty(GDBusConnection*, const char*, const char*, const char*,
                                           const char* property, GError**, void* data) {
    auto* self = static_cast<StandInStatusWatcher*>(data);
    if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) {
        return g_variant_new_boolean(self->hostRegistered_);
    }
    if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    // The remaining declared property is the item list; with no items it is an empty string array,
    // since the builder is given its type up front.
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const auto& item : self->items_) g_variant_builder_add(&items, "s", item.c_str());
    return g_variant_builder_end(&items);
}

}  // namespace Velmora::Testing
