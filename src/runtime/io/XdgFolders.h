#pragma once

#include <filesystem>

namespace Velmora::Runtime {

// The XDG base folders of the user the client runs as, read from the environment each time
// (tests point HOME and the XDG variables at a private folder), with the standard fallbacks
// under HOME when a variable is unset, empty or not absolute.
class XdgFolders {
public:
    static std::filesystem::path ConfigHome();  // XDG_CONFIG_HOME or ~/.config
    static std::filesystem::path DataHome();    // XDG_DATA_HOME or ~/.local/share
    static std::filesystem::path CacheHome();   // XDG_CACHE_HOME or ~/.cache
    static std::filesystem::path StateHome();   // XDG_STATE_HOME or ~/.local/state
    // XDG_RUNTIME_DIR, or the temporary folder when the session has none.
    static std::filesystem::path RuntimeDir();
    // The user's downloads folder from user-dirs.dirs (XDG_DOWNLOAD_DIR), or ~/Downloads.
    static std::filesystem::path Downloads();

    // The client's own folder under each base.
    static std::filesystem::path AppConfigFolder();
    static std::filesystem::path AppDataFolder();
    static std::filesystem::path AppCacheFolder();

    // Creates the folder and any missing parents with mode 0700; existing folders keep their
    // mode. Throws std::system_error when a folder cannot be created. Returns the folder.
    static const std::filesystem::path& EnsurePrivateFolder(const std::filesystem::path& folder);
};

}  // namespace Velmora::Runtime
