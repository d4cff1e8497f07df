/*
 * Starts the desktop's opener for an installer and returns without waiting for it, so success
 * means that the program started, not that the package was opened or installed.
 */
#include "host/linux/InstallerOpener.h"

#include <glib.h>

#include <system_error>

namespace Velmora::Host::Linux {

void InstallerOpener::Open(const std::filesystem::path& installer) {
    std::string program = Program;
    std::string path = installer.string();
    char* argv[] = {program.data(), path.data(), nullptr};
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib reaps the child itself.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL);
    if (!g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, nullptr, &error)) {
        // The text is copied before the error is freed. The error code thrown is the same for any
        // start failure; the message tells them apart.
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "starting " + program + ": " + message);
    }
}

}  // namespace Velmora::Host::Linux
