/*
 * Runs one package installation from start to end on a detached thread and turns whatever happens
 * into a Result. The thread opens a private bus connection, has the service create a transaction,
 * subscribes to its signals and then starts the installation. Signal handlers write into a
 * Transaction on that thread's stack while the thread iterates its own main context, so no lock is
 * needed. The order matters: context before connection, subscriptions before InstallFiles, and
 * unsubscribing before the Transaction goes away.
 */
#include "host/linux/PackageKitInstaller.h"

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <thread>

#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Host::Linux {

namespace {

// Serves as the bus name and also as the interface name of CreateTransaction.
constexpr const char* kService = "org.freedesktop.PackageKit";
constexpr const char* kObject = "/org/freedesktop/PackageKit";
constexpr const char* kTransactionInterface = "org.freedesktop.PackageKit.Transaction";
// PkExitEnum and PkErrorEnum values of the transaction's signals.
constexpr guint32 kExitSuccess = 1;
constexpr guint32 kExitCancelled = 3;
constexpr guint32 kErrorTransactionCancelled = 17;
constexpr guint32 kErrorNotAuthorized = 48;
// No transaction flags: the package is not signed for the system's package manager (the client
// verified its own signature), so PackageKit treats it as an untrusted local file and asks for
// the right to install one.
constexpr guint64 kNoTransactionFlags = 0;

using Result = PackageKitInstaller::Result;
using Outcome = PackageKitInstaller::Outcome;

using Connection = std::unique_ptr<GDBusConnection, decltype([](GDBusConnection* c) {
                                       if (c != nullptr) g_object_unref(c);
                                   })>;
using Message = std::unique_ptr<GDBusMessage, decltype([](GDBusMessage* m) {
                                    if (m != nullptr) g_object_unref(m);
                                })>;
using Variant = std::unique_ptr<GVariant, decltype([](GVariant* v) {
                                    if (v != nullptr) g_variant_unref(v);
                                })>;

// Clears the error as well as reading it, because GLib expects a null error pointer at the start
// of the next call.
std::string TakeMessage(GError*& error) {
    std::string message = error != nullptr ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

// D-Bus errors that mean "there is no PackageKit here".
bool IsAbsent(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED);
}

// D-Bus errors that mean "the member or the policy refused".
bool IsRefusal(const GError* error) {
    if (error == nullptr) return false;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_AUTH_FAILED)) {
        return true;
    }
    // An error outside the standard D-Bus set keeps its remote name. Comparing the ending accepts
    // it under any interface prefix, so "org.freedesktop.PackageKit.Transaction.RefusedByPolicy"
    // counts as a refusal.
    gchar* remote = g_dbus_error_get_remote_error(error);
    const std::string name = remote != nullptr ? remote : "";
    g_free(remote);
    return name.ends_with(".RefusedByPolicy") || name.ends_with(".NotAuthorized");
}

// What the transaction's signals said so far.
struct Transaction {
    // The daemon's unique bus name, which changes if the service restarts; calls and signals are
    // tied to this one instance.
    std::string Owner;
    std::string Path;
    bool Finished = false;
    bool Vanished = false;
    // Has a meaning once Finished is set; until then 0 is just the starting value.
    guint32 Exit = 0;
    // Empty when no ErrorCode signal came, and then unequal to every error constant in ResultOf.
    std::optional<guint32> Error;
    std::string ErrorDetails;
};

void OnTransactionSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* member, GVariant* parameters, gpointer data) {
    auto* transaction = static_cast<Transaction*>(data);
    const std::string_view name(member);
    // The type is checked before unpacking because g_variant_get requires a matching format.
    // Signals with other names or shapes are ignored.
    if (name == "ErrorCode" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 code = 0;
        const gchar* details = nullptr;
        // With "&s" the text still belongs to the parameters, so it is copied into the transaction
        // before the handler returns.
        g_variant_get(parameters, "(u&s)", &code, &details);
        transaction->Error = code;
        transaction->ErrorDetails = details;
    } else if (name == "Finished" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 runtime = 0;
        g_variant_get(parameters, "(uu)", &transaction->Exit, &runtime);
        transaction->Finished = true;
    }
}

void OnOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                    GVariant* parameters, gpointer data) {
    auto* transaction = static_cast<Transaction*>(data);
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    // Compares the previous owner: a change from ":1.42" to nothing ends a transaction owned by
    // ":1.42", while a new instance appearing, with an empty previous owner, does not.
    if (transaction->Owner == oldOwner) transaction->Vanished = true;
}

Result ResultOf(const Transaction& transaction) {
    // A service that reports its result and then exits has not failed, so Finished takes
    // precedence over Vanished.
    if (transaction.Vanished && !transaction.Finished) {
        return {Outcome::Failed, "the package service stopped during the installation"};
    }
    if (transaction.Exit == kExitSuccess) return {Outcome::Installed, {}};
    // Without error text the exit code stands in, so exit 4 gives "exit 4".
    const std::string details = transaction.ErrorDetails.empty()
                                    ? "exit " + std::to_string(transaction.Exit)
                                    : transaction.ErrorDetails;
    // The error code is looked at besides the exit code: a transaction that ends with another
    // unsuccessful exit but error 48 is still Refused, not Failed.
    if (transaction.Exit == kExitCancelled || transaction.Error == kErrorNotAuthorized ||
        transaction.Error == kErrorTransactionCancelled) {
        return {Outcome::Refused, details};
    }
    return {Outcome::Failed, details};
}

Result InstallOnThisThread(const std::string& busAddress, const std::filesystem::path& package) {
    GError* error = nullptr;
    std::string address = busAddress;
    if (address.empty()) {
        gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
        if (system == nullptr) return {Outcome::Unavailable, TakeMessage(error)};
        address = system;
        g_free(system);
    }
    // A connection of its own, not the process's shared one, can be closed at the end without
    // disturbing other users of the bus.
    const Connection connection(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!connection) return {Outcome::Unavailable, TakeMessage(error)};

    // The reply's sender is the service's unique name: signals are taken from it alone.
    const Message request(
        g_dbus_message_new_method_call(kService, kObject, kService, "CreateTransaction"));
    const Message reply(g_dbus_connection_send_message_with_reply_sync(
        connection.get(), request.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, -1, nullptr, nullptr,
        &error));
    // An error sent back by the bus or the service still arrives as a reply message; this call
    // turns it into a GError.
    if (reply && g_dbus_message_to_gerror(reply.get(), &error)) {
        if (IsAbsent(error)) return {Outcome::Unavailable, TakeMessage(error)};
        return {Outcome::Failed, TakeMessage(error)};
    }
    // No reply at all means the sending or the waiting failed, and the error is already set.
    if (!reply) {
        if (IsAbsent(error)) return {Outcome::Unavailable, TakeMessage(error)};
        return {Outcome::Failed, TakeMessage(error)};
    }
    GVariant* body = g_dbus_message_get_body(reply.get());
    if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE("(o)")) ||
        g_dbus_message_get_sender(reply.get()) == nullptr) {
        return {Outcome::Failed, "the package service answered no transaction"};
    }
    Transaction transaction;
    transaction.Owner = g_dbus_message_get_sender(reply.get());
    const gchar* path = nullptr;
    // The path is borrowed from the reply's body, hence the copy into the transaction.
    g_variant_get(body, "(&o)", &path);
    transaction.Path = path;

    // Subscribed before InstallFiles is called, so a transaction that ends at once cannot finish
    // unheard. The null member lets one handler receive both ErrorCode and Finished.
    const guint signals = g_dbus_connection_signal_subscribe(
        connection.get(), transaction.Owner.c_str(), kTransactionInterface, nullptr,
        transaction.Path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnTransactionSignal,
        &transaction, nullptr);
    // The bus itself announces owner changes; the service name as first argument filters out those
    // of other names.
    const guint owner = g_dbus_connection_signal_subscribe(
        connection.get(), "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", kService, G_DBUS_SIGNAL_FLAGS_NONE, OnOwnerChanged, &transaction,
        nullptr);

    // The daemon may ask the member for the right to install only when told it may interact.
    const gchar* hints[] = {"interactive=true", nullptr};
    // The result is not examined: if the hint is not accepted, the installation is still tried.
    const Variant hinted(g_dbus_connection_call_sync(
        connection.get(), transaction.Owner.c_str(), transaction.Path.c_str(),
        kTransactionInterface, "SetHints", g_variant_new("(^as)", hints), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    const std::string file = package.string();
    const gchar* files[] = {file.c_str(), nullptr};
    // The reply tells whether the call was accepted; the outcome comes later through the signals.
    // The call's default timeout therefore does not limit the installation itself.
    const Variant started(g_dbus_connection_call_sync(
        connection.get(), transaction.Owner.c_str(), transaction.Path.c_str(),
        kTransactionInterface, "InstallFiles", g_variant_new("(t^as)", kNoTransactionFlags, files),
        nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
    Result result;
    if (!started) {
        // Braced initialisers are evaluated from left to right, so IsRefusal reads the error
        // before TakeMessage clears it.
        result = {IsRefusal(error) ? Outcome::Refused : Outcome::Failed, TakeMessage(error)};
    } else {
        GMainContext* context = g_main_context_get_thread_default();
        while (!transaction.Finished && !transaction.Vanished &&
               !g_dbus_connection_is_closed(connection.get())) {
            // Blocks until an event is ready and dispatches it, which is where the signal handlers
            // run and change the loop's conditions.
            g_main_context_iteration(context, TRUE);
        }
        // A Finished signal handled before the connection closed still decides the result.
        result = g_dbus_connection_is_closed(connection.get()) && !transaction.Finished
                     ? Result{Outcome::Failed, "the system bus connection closed"}
                     : ResultOf(transaction);
    }
    // Both subscriptions hold a pointer to the local transaction, so they end before it does.
    g_dbus_connection_signal_unsubscribe(connection.get(), signals);
    g_dbus_connection_signal_unsubscribe(connection.get(), owner);
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    return result;
}

}  // namespace

PackageKitInstaller::PackageKitInstaller(std::string busAddress)
    : busAddress_(std::move(busAddress)) {}

Runtime::Task<PackageKitInstaller::Result> PackageKitInstaller::InstallAsync(
    std::filesystem::path package) {
    Runtime::TaskCompletionSource<Result> completion(/*runContinuationsAsynchronously=*/true);
    // The thread takes copies and does not capture this, since it may outlive the installer.
    std::thread([completion, address = busAddress_, package = std::move(package)]() mutable {
        // The connection's signals are dispatched to this thread's own main context.
        GMainContext* context = g_main_context_new();
        // GDBus delivers signals to the context that is the thread's default when subscribing, so
        // this comes before the connection is made.
        g_main_context_push_thread_default(context);
        Result result;
        try {
            result = InstallOnThisThread(address, package);
        } catch (const std::exception& e) {
            result = {Outcome::Failed, e.what()};
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        completion.SetResult(std::move(result));
    }).detach();
    return completion.Task();
}

}  // namespace Velmora::Host::Linux
