/*
 * Stores, reads and removes secrets in the desktop's keyring with libsecret's blocking calls, run
 * on pool threads. Each operation first makes sure that there is a session bus, then addresses its
 * entry by service and key, and turns a GError into a KeychainException whose kind tells the
 * caller how to treat it. A read that finds nothing takes one more step, a search for a locked
 * entry, so that a locked keyring is not mistaken for a missing secret.
 */
#include "host/linux/LibsecretKeychain.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <array>
#include <string_view>

#include "runtime/tasks/ThreadPool.h"
#include "shared/services/KeychainException.h"

namespace Velmora::Host::Linux {

using Shared::Services::KeychainErrorKind;
using Shared::Services::KeychainException;

namespace {

// The schema is static because libsecret is given a pointer to it. With SECRET_SCHEMA_NONE the
// schema name takes part in matching, so changing the name or the attributes would leave entries
// already stored out of reach. The null name ends the attribute list.
const SecretSchema* Schema() {
    static const SecretSchema schema = {"org.velmora.Client.Secret",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Compares the D-Bus error name carried inside a GError. The name is a view into the string GLib
// allocated, so that string is freed only after the comparison.
bool IsRemoteError(const GError* error, std::initializer_list<std::string_view> names) {
    if (!g_dbus_error_is_remote_error(error)) return false;
    gchar* remote = g_dbus_error_get_remote_error(error);
    const std::string_view name = remote != nullptr ? remote : "";
    bool found = false;
    for (auto candidate : names) found = found || name == candidate;
    g_free(remote);
    return found;
}

// Works from the specific to the general and expects a non-null error. For example, a
// G_IO_ERROR_TIMED_OUT matches no D-Bus case and becomes Transient, while an error that no test
// recognises becomes Other.
KeychainErrorKind Classify(const GError* error) {
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
                return KeychainErrorKind::Unavailable;
            case G_DBUS_ERROR_NO_REPLY:
            case G_DBUS_ERROR_TIMEOUT:
            case G_DBUS_ERROR_TIMED_OUT:
                return KeychainErrorKind::Transient;
            default:
                // Codes not listed here still go through the name checks below.
                break;
        }
    }
    // The same conditions can arrive as a remote error under another domain, where the code says
    // nothing and the D-Bus name has to decide.
    if (IsRemoteError(error, {"org.freedesktop.DBus.Error.ServiceUnknown",
                              "org.freedesktop.DBus.Error.NameHasNoOwner"})) {
        return KeychainErrorKind::Unavailable;
    }
    if (IsRemoteError(error,
                      {"org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.Timeout",
                       "org.freedesktop.DBus.Error.TimedOut"})) {
        return KeychainErrorKind::Transient;
    }
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_TIMED_OUT) {
        return KeychainErrorKind::Transient;
    }
    // A dismissed unlock prompt cancels the call or leaves the collection locked.
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED) {
        return KeychainErrorKind::Unavailable;
    }
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        return KeychainErrorKind::Unavailable;
    }
    return KeychainErrorKind::Other;
}

// Takes ownership of the error. Its kind and message are taken out before it is freed, so callers
// must not touch it afterwards.
[[noreturn]] void Throw(GError* error, std::string_view operation) {
    const auto kind = Classify(error);
    std::string message = std::string(operation) + ": " + error->message;
    g_error_free(error);
    throw KeychainException(kind, message);
}

// libsecret asks the session bus on its own; without one it reports errors that say little, so
// the bus is checked first.
void RequireSessionBus() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::string message =
            std::string("no session bus: ") + (error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        throw KeychainException(KeychainErrorKind::Unavailable, message);
    }
    // This gives back our own reference; the session connection is shared within the process.
    g_object_unref(bus);
}

// Whether the keyring holds an entry under these attributes that is locked. A lookup answers
// nothing both for a missing entry and for one whose collection stayed locked (the unlock prompt
// was dismissed or could not be shown): a search by attributes, which unlocks nothing, tells the
// two apart.
bool HasLockedEntry(const std::string& service, const std::string& key) {
    GError* error = nullptr;
    SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (secrets == nullptr) {
        g_clear_error(&error);
        // Without the service the question cannot be answered, and the caller then treats the
        // entry as missing.
        return false;
    }
    GHashTable* attributes =
        secret_attributes_build(Schema(), "service", service.c_str(), "key", key.c_str(), nullptr);
    // SECRET_SEARCH_ALL asks for all matches, as the search would otherwise stop at one. If the
    // search fails the list is null, the loop does not run and the answer is false.
    GList* items = secret_service_search_sync(secrets, Schema(), attributes, SECRET_SEARCH_ALL,
                                              nullptr, &error);
    bool locked = false;
    for (GList* entry = items; entry != nullptr; entry = entry->next) {
        locked = locked || secret_item_get_locked(static_cast<SecretItem*>(entry->data)) != FALSE;
    }
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(secrets);
    g_clear_error(&error);
    return locked;
}

}  // namespace

LibsecretKeychain::LibsecretKeychain(std::string serviceName)
    : serviceName_(std::move(serviceName)) {}

Runtime::Task<std::optional<std::string>> LibsecretKeychain::GetAsync(std::string key) {
    // The service name and key are copied into the lambda, so the work on the pool thread does not
    // depend on this object still existing.
    return Runtime::ThreadPool::Shared().RunAsync(
        [service = serviceName_, key]() -> std::optional<std::string> {
            RequireSessionBus();
            GError* error = nullptr;
            gchar* value = secret_password_lookup_sync(
                Schema(), nullptr, &error, "service", service.c_str(), "key", key.c_str(), nullptr);
            // The error is tested before the value, because a failed lookup also returns null.
            if (error != nullptr) Throw(error, "reading from the keychain");
            if (value == nullptr) {
                // No value and no error leaves two cases: a locked entry throws Unavailable, and
                // an absent one gives nullopt.
                if (HasLockedEntry(service, key)) {
                    throw KeychainException(KeychainErrorKind::Unavailable,
                                            "reading from the keychain: the keyring is locked");
                }
                return std::nullopt;
            }
            std::string result(value);
            // libsecret's own function is needed here: it clears the secret's memory before
            // releasing it.
            secret_password_free(value);
            return result;
        });
}

Runtime::Task<> LibsecretKeychain::SetAsync(std::string key, std::string value) {
    return Runtime::ThreadPool::Shared().RunAsync(
        [service = serviceName_, key, value = std::move(value)] {
            RequireSessionBus();
            GError* error = nullptr;
            // The label is what keyring managers display; lookups go by the attributes.
            const std::string label = service + " " + key;
            // Storing under attributes that already exist in the collection updates that entry, so
            // setting a key twice leaves the later value.
            secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                       value.c_str(), nullptr, &error, "service", service.c_str(),
                                       "key", key.c_str(), nullptr);
            if (error != nullptr) Throw(error, "writing to the keychain");
        });
}

Runtime::Task<> LibsecretKeychain::RemoveAsync(std::string key) {
    return Runtime::ThreadPool::Shared().RunAsync([service = serviceName_, key] {
        RequireSessionBus();
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "service", service.c_str(), "key",
                                   key.c_str(), nullptr);
        // The call's return value says whether something was removed. Only the error is looked at,
        // so removing a key that does not exist succeeds.
        if (error != nullptr) Throw(error, "removing from the keychain");
    });
}

}  // namespace Velmora::Host::Linux
