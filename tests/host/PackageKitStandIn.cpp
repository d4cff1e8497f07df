/*
 * Plays the PackageKit service on a given bus, so that a client can be tested without installing
 * anything. The constructor starts a thread with its own GLib context, which connects, registers
 * the service object and claims the name; the constructor waits for the outcome and throws if it
 * failed. A client then creates a transaction, may set hints, and calls InstallFiles. That call is
 * recorded for Installations and answered at once, and the chosen outcome follows as signals. The
 * destructor ends the loop and joins the thread.
 */
#include "PackageKitStandIn.h"

#include <gio/gio.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Velmora::Host::Testing {

namespace {

// Serves as both the bus name to claim and the interface name that OnMethodCall compares with.
constexpr const char* kName = "org.freedesktop.PackageKit";
// The order of the interfaces matters: the code takes interfaces[0] for the service object and
// interfaces[1] for transactions. GDBus checks the arguments of a call against these signatures
// before OnMethodCall sees them, so the handler can unpack them without checking types.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.freedesktop.PackageKit">
    <method name="CreateTransaction">
      <arg type="o" name="object_path" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.PackageKit.Transaction">
    <method name="SetHints">
      <arg type="as" name="hints" direction="in"/>
    </method>
    <method name="InstallFiles">
      <arg type="t" name="transaction_flags" direction="in"/>
      <arg type="as" name="full_paths" direction="in"/>
    </method>
    <signal name="ErrorCode">
      <arg type="u" name="code"/>
      <arg type="s" name="details"/>
    </signal>
    <signal name="Finished">
      <arg type="u" name="exit"/>
      <arg type="u" name="runtime"/>
    </signal>
    <signal name="Destroy"/>
  </interface>
</node>)xml";
// PkExitEnum and PkErrorEnum values.
constexpr guint32 kExitSuccess = 1;
constexpr guint32 kExitFailed = 2;
constexpr guint32 kErrorLocalInstallFailed = 29;
constexpr guint32 kErrorNotAuthorized = 48;

}  // namespace

struct PackageKitStandIn::State {
    Answer Reply = Answer::Install;
    mutable std::mutex Mutex;
    std::condition_variable Ready;
    bool Started = false;
    std::string Failure;
    std::vector<Installation> Installations;
    // The hints last set on any transaction. An installation takes a copy and leaves them in
    // place, so a later one without a SetHints of its own records them again.
    std::vector<std::string> PendingHints;
    int Transactions = 0;

    GMainContext* Context = nullptr;
    GMainLoop* Loop = nullptr;
    GDBusConnection* Connection = nullptr;
    GDBusNodeInfo* Node = nullptr;
    std::thread Thread;
};

namespace {

using Answer = PackageKitStandIn::Answer;
using Installation = PackageKitStandIn::Installation;

// What EmitEnd needs once the method call is over. Connection is borrowed: the idle source runs
// only inside the loop, and Run gives up its reference after the loop has ended.
struct Emission {
    GDBusConnection* Connection;
    std::string Path;
    PackageKitStandIn::Answer Reply;
};

// No destination is named, so the signal goes to every subscriber on the bus. `parameters` may be
// a floating variant, which the call consumes, or null for a signal without arguments.
void Emit(const Emission& emission, const char* member, GVariant* parameters) {
    g_dbus_connection_emit_signal(emission.Connection, nullptr, emission.Path.c_str(),
                                  "org.freedesktop.PackageKit.Transaction", member, parameters,
                                  nullptr);
}

// The transaction's end, sent after the InstallFiles reply, as the daemon does.
gboolean EmitEnd(gpointer data) {
    const auto* emission = static_cast<Emission*>(data);
    // Success is a lone Finished with exit 1. Both failures send ErrorCode first and then Finished
    // with exit 2, so a client knows the reason by the time the transaction ends; only the error
    // code and its text tell them apart.
    switch (emission->Reply) {
        case Answer::Install:
            Emit(*emission, "Finished", g_variant_new("(uu)", kExitSuccess, 12u));
            break;
        case Answer::Fail:
            Emit(*emission, "ErrorCode",
                 g_variant_new("(us)", kErrorLocalInstallFailed,
                               "dpkg: error processing archive (stand-in)"));
            Emit(*emission, "Finished", g_variant_new("(uu)", kExitFailed, 5u));
            break;
        case Answer::Refuse:
            Emit(*emission, "ErrorCode",
                 g_variant_new("(us)", kErrorNotAuthorized, "Failed to obtain authentication."));
            Emit(*emission, "Finished", g_variant_new("(uu)", kExitFailed, 3u));
            break;
    }
    Emit(*emission, "Destroy", nullptr);
    // Removes the source, so the end is sent once; removal also frees the emission.
    return G_SOURCE_REMOVE;
}

// Declared ahead because kVTable points to it and its body registers further objects with kVTable.
void OnMethodCall(GDBusConnection* connection, const gchar*, const gchar* path,
                  const gchar* interface, const gchar* method, GVariant* parameters,
                  GDBusMethodInvocation* invocation, gpointer data);

const GDBusInterfaceVTable kVTable = {OnMethodCall, nullptr, nullptr, {}};

void OnMethodCall(GDBusConnection* connection, const gchar*, const gchar* path,
                  const gchar* interface, const gchar* method, GVariant* parameters,
                  GDBusMethodInvocation* invocation, gpointer data) {
    auto* state = static_cast<PackageKitStandIn::State*>(data);
    const std::string_view name(method);
    if (std::string_view(interface) == kName && name == "CreateTransaction") {
        std::string transaction;
        {
            std::lock_guard lock(state->Mutex);
            // The number is raised first, so the paths run "/1_standin", "/2_standin" and so on,
            // and none is used twice.
            transaction = "/" + std::to_string(++state->Transactions) + "_standin";
        }
        // Registered before the reply goes out, so the object is there when the client calls it at
        // the path it has just received.
        g_dbus_connection_register_object(connection, transaction.c_str(),
                                          state->Node->interfaces[1], &kVTable, state, nullptr,
                                          nullptr);
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(o)", transaction.c_str()));
        return;
    }
    if (name == "SetHints") {
        const gchar** hints = nullptr;
        // This format allocates only the array; the strings still belong to `parameters`. They are
        // therefore copied, and only the array is freed.
        g_variant_get(parameters, "(^a&s)", &hints);
        std::lock_guard lock(state->Mutex);
        state->PendingHints.clear();
        for (const gchar** hint = hints; hint != nullptr && *hint != nullptr; ++hint) {
            state->PendingHints.emplace_back(*hint);
        }
        g_free(hints);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    if (name == "InstallFiles") {
        Installation installation;
        const gchar** files = nullptr;
        g_variant_get(parameters, "(t^a&s)", &installation.Flags, &files);
        for (const gchar** file = files; file != nullptr && *file != nullptr; ++file) {
            installation.Files.emplace_back(*file);
        }
        g_free(files);
        if (!installation.Files.empty()) {
            std::ifstream package(installation.Files.front(), std::ios::binary);
            char start[8] = {};
            package.read(start, sizeof start);
            // Keeps at most the first 8 bytes. A shorter file gives what it has, and one that
            // cannot be opened gives an empty string, since gcount is then 0.
            installation.FileStart.assign(start, static_cast<std::size_t>(package.gcount()));
        }
        Answer reply;
        {
            // Recorded before the reply, so a client that has its answer finds the call in
            // Installations.
            std::lock_guard lock(state->Mutex);
            installation.Hints = state->PendingHints;
            state->Installations.push_back(installation);
            reply = state->Reply;
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
        auto* emission = new Emission{connection, path, reply};
        // The end is sent from an idle source on the same loop, which cannot run until this
        // handler has returned. The reply is thus queued before the signals. The source owns the
        // emission and deletes it when it is destroyed.
        GSource* idle = g_idle_source_new();
        g_source_set_callback(idle, EmitEnd, emission,
                              [](gpointer value) { delete static_cast<Emission*>(value); });
        g_source_attach(idle, state->Context);
        g_source_unref(idle);
        return;
    }
    g_dbus_method_invocation_return_dbus_error(invocation,
                                               "org.freedesktop.DBus.Error.UnknownMethod",
                                               "the stand-in does not know this method");
}

void Run(PackageKitStandIn::State* state, const std::string& address) {
    // GDBus delivers calls to the context that is the thread's default when an object is
    // registered, so this must come before the registration. It brings every OnMethodCall onto
    // this thread.
    g_main_context_push_thread_default(state->Context);
    GError* error = nullptr;
    state->Connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    std::string failure;
    if (state->Connection != nullptr) {
        // The object is registered before the name is requested, so a client that sees the name
        // also finds the object.
        g_dbus_connection_register_object(state->Connection, "/org/freedesktop/PackageKit",
                                          state->Node->interfaces[0], &kVTable, state, nullptr,
                                          &error);
    }
    if (error == nullptr && state->Connection != nullptr) {
        GVariant* owned = g_dbus_connection_call_sync(
            state->Connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", kName, 4u /* no queue */),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (owned != nullptr) {
            guint32 reply = 0;
            g_variant_get(owned, "(u)", &reply);
            g_variant_unref(owned);
            // 1 means that this connection now owns the name. With queueing refused, a name
            // already taken gives another number and no D-Bus error, so it needs this check of its
            // own.
            if (reply != 1) failure = "the name is owned by someone else";
        }
    }
    if (error != nullptr) {
        failure = error->message;
        g_clear_error(&error);
    }
    {
        // Started is set after a failure as well; otherwise the constructor would wait for ever.
        std::lock_guard lock(state->Mutex);
        state->Failure = failure;
        state->Started = true;
    }
    state->Ready.notify_all();
    // After a failure the loop is skipped and the thread goes straight to the clean-up, so the
    // constructor's join returns.
    if (failure.empty()) g_main_loop_run(state->Loop);
    if (state->Connection != nullptr) {
        g_dbus_connection_close_sync(state->Connection, nullptr, nullptr);
        g_object_unref(state->Connection);
    }
    g_main_context_pop_thread_default(state->Context);
}

}  // namespace

PackageKitStandIn::PackageKitStandIn(std::string busAddress, Answer answer)
    : state_(std::make_shared<State>()) {
    state_->Reply = answer;
    state_->Node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    state_->Context = g_main_context_new();
    state_->Loop = g_main_loop_new(state_->Context, FALSE);
    state_->Thread = std::thread(Run, state_.get(), busAddress);
    std::unique_lock lock(state_->Mutex);
    // The condition also covers a thread that reports before this wait begins.
    state_->Ready.wait(lock, [&] { return state_->Started; });
    if (!state_->Failure.empty()) {
        const std::string failure = state_->Failure;
        lock.unlock();
        // A std::thread that is destroyed while still joinable ends the program, and the
        // destructor does not run when the constructor throws, so the join has to happen here.
        state_->Thread.join();
        throw std::runtime_error("the PackageKit stand-in could not start: " + failure);
    }
}

PackageKitStandIn::~PackageKitStandIn() {
    if (state_->Thread.joinable()) {
        // Quit from inside the loop: a quit that comes before the thread enters the loop would be
        // forgotten, and the join would wait for ever.
        GSource* quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            +[](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            state_->Loop, nullptr);
        g_source_attach(quit, state_->Context);
        g_source_unref(quit);
        state_->Thread.join();
    }
    // Freed only after the join, because the thread uses the context up to its last line.
    g_main_loop_unref(state_->Loop);
    g_main_context_unref(state_->Context);
    g_dbus_node_info_unref(state_->Node);
}

// Returns a copy made under the lock, so the caller can go through it while the thread records
// further calls.
std::vector<PackageKitStandIn::Installation> PackageKitStandIn::Installations() const {
    std::lock_guard lock(state_->Mutex);
    return state_->Installations;
}

}  // namespace Velmora::Host::Testing
