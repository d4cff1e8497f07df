#pragma once

#include <filesystem>
#include <string>

namespace Velmora::Host::Linux {

// Hands an installer to the desktop's package opener: `xdg-open` found on PATH, started
// directly (no shell) with the path as its one argument, detached from the client and reaped
// when it ends.
class InstallerOpener {
public:
    static constexpr const char* Program = "xdg-open";

    // Throws std::system_error when the opener cannot be started.
    static void Open(const std::filesystem::path& installer);
};

}  // namespace Velmora::Host::Linux
