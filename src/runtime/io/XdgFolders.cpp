/*
 * Works out per-user folders from environment variables and creates private ones on request. The
 * base folders go through FromEnvironment, mostly with a fallback built on Home(), and the
 * client's own folders add one name to a base. Downloads() instead parses user-dirs.dirs in the
 * config folder. Nothing is cached, and only EnsurePrivateFolder touches the disk to create
 * anything.
 */
#include "runtime/io/XdgFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace Velmora::Runtime {
namespace {

constexpr std::string_view kAppFolderName = "velmora";

// Tries an absolute HOME, then the account's entry in the user database, then the temporary
// folder, so callers always have a base to append to.
std::filesystem::path Home() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return std::filesystem::temp_directory_path();
}

// The XDG base-directory rules make relative values invalid: they are ignored.
std::filesystem::path FromEnvironment(const char* name, const std::filesystem::path& fallback) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/') return value;
    return fallback;
}

// Reads XDG_DOWNLOAD_DIR="$HOME/Downloads" (or an absolute path) from user-dirs.dirs.
std::filesystem::path DownloadsFromUserDirs() {
    std::ifstream file(XdgFolders::ConfigHome() / "user-dirs.dirs");
    constexpr std::string_view kPrefix = "XDG_DOWNLOAD_DIR=\"";
    constexpr std::string_view kHome = "$HOME";
    std::string line;
    // The first matching line decides, even if its value is then rejected. A missing file yields
    // no lines and so an empty path.
    while (std::getline(file, line)) {
        if (!line.starts_with(kPrefix) || !line.ends_with('"')) continue;
        std::string_view value(line);
        // Cuts off the prefix and the closing quote: a 34-character line less 18 and 1 leaves the
        // 15 of $HOME/Downloads.
        value = value.substr(kPrefix.size(), value.size() - kPrefix.size() - 1);
        if (value.starts_with(kHome)) {
            const std::string_view rest = value.substr(kHome.size());
            if (rest.empty() || rest == "/")
                return {};  // set to HOME itself: not a downloads folder
            // Rejects a longer name that merely begins with $HOME, such as $HOMEWORK/x.
            if (rest.front() != '/') return {};
            // The leading slash must go, because appending an absolute path would replace Home()
            // altogether.
            return Home() / std::filesystem::path(rest.substr(1));
        }
        if (value.starts_with('/')) return std::filesystem::path(value);
        return {};
    }
    return {};
}

}  // namespace

std::filesystem::path XdgFolders::ConfigHome() {
    return FromEnvironment("XDG_CONFIG_HOME", Home() / ".config");
}

std::filesystem::path XdgFolders::DataHome() {
    return FromEnvironment("XDG_DATA_HOME", Home() / ".local" / "share");
}

std::filesystem::path XdgFolders::CacheHome() {
    return FromEnvironment("XDG_CACHE_HOME", Home() / ".cache");
}

std::filesystem::path XdgFolders::StateHome() {
    return FromEnvironment("XDG_STATE_HOME", Home() / ".local" / "state");
}

std::filesystem::path XdgFolders::RuntimeDir() {
    return FromEnvironment("XDG_RUNTIME_DIR", std::filesystem::temp_directory_path());
}

std::filesystem::path XdgFolders::Downloads() {
    std::filesystem::path folder = DownloadsFromUserDirs();
    return folder.empty() ? Home() / "Downloads" : folder;
}

std::filesystem::path XdgFolders::AppConfigFolder() {
    return ConfigHome() / kAppFolderName;
}

std::filesystem::path XdgFolders::AppDataFolder() {
    return DataHome() / kAppFolderName;
}

std::filesystem::path XdgFolders::AppCacheFolder() {
    return CacheHome() / kAppFolderName;
}

const std::filesystem::path& XdgFolders::EnsurePrivateFolder(const std::filesystem::path& folder) {
    std::filesystem::path current;
    for (const auto& part : folder) {
        // Grows the path one part at a time, since mkdir needs the parent to exist: /a/b tries /,
        // /a, then /a/b.
        current /= part;
        // Creating without looking first means a folder made by another process in between is no
        // error.
        if (mkdir(current.c_str(), 0700) == 0 || errno == EEXIST) continue;
        throw std::system_error(errno, std::generic_category(),
                                "Cannot create the folder " + current.string());
    }
    // EEXIST is also reported for a plain file, so the end result is checked.
    if (!std::filesystem::is_directory(folder))
        throw std::system_error(std::make_error_code(std::errc::not_a_directory), folder.string());
    // This is the caller's own argument, valid only as long as that object lives.
    return folder;
}

}  // namespace Velmora::Runtime
