/*
 * Checks how the application's folders are derived from HOME and the XDG variables, how the
 * download folder is read from user-dirs.dirs, and how private folders are created. The variables
 * belong to the whole process, so each change is held by a scoped object that restores the earlier
 * state when its block ends.
 */
#include "runtime/io/XdgFolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

namespace Velmora::Runtime {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    // Keeps the name as a pointer, so it must outlive the object; the tests pass string literals.
    // The old value is copied before Set, because changing the variable may invalidate what getenv
    // returned.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        Set(value);
    }
    // A variable that was unset before is unset again, not left behind as an empty string.
    ~ScopedEnvironment() { Set(old_); }

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// An empty or relative XDG_CONFIG_HOME counts as unset and gives .config below HOME. The folders
// need not exist, since just the resulting paths are compared.
TEST(XdgFoldersTest, BaseFoldersFollowTheEnvironmentAndFallBackUnderHome) {
    ScopedEnvironment home("HOME", "/home/member");
    struct Case {
        std::optional<std::string> value;
        const char* expected;
    };
    const Case cases[] = {
        {"/custom/config", "/custom/config"},
        {std::nullopt, "/home/member/.config"},
        {"", "/home/member/.config"},
        {"relative/config", "/home/member/.config"},
    };
    for (const auto& c : cases) {
        // Lives for one iteration, so each row starts from the original value.
        ScopedEnvironment config("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(XdgFolders::ConfigHome(), fs::path(c.expected)) << c.value.value_or("(unset)");
    }
    ScopedEnvironment cache("XDG_CACHE_HOME", std::nullopt);
    ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(XdgFolders::AppCacheFolder(), fs::path("/home/member/.cache/velmora"));
    EXPECT_EQ(XdgFolders::AppDataFolder(), fs::path("/home/member/.local/share/velmora"));
}

TEST(XdgFoldersTest, DownloadsComesFromUserDirs) {
    char pattern[] = "/tmp/velmora-xdg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    ScopedEnvironment home("HOME", root.string());
    // Points into the temporary folder, so the real user-dirs.dirs of whoever runs the test is not
    // read.
    ScopedEnvironment config("XDG_CONFIG_HOME", (root / "config").string());
    fs::create_directories(root / "config");

    struct Case {
        std::optional<std::string> line;
        fs::path expected;
    };
    // "$HOME/" names the home folder itself and is not accepted as a download folder; like a
    // relative path or a missing file, it gives Downloads below HOME.
    const Case cases[] = {
        {std::nullopt, root / "Downloads"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"", root / "Telechargements"},
        {"XDG_DOWNLOAD_DIR=\"/data/downloads\"", "/data/downloads"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"", root / "Downloads"},
        {"XDG_DOWNLOAD_DIR=\"relative\"", root / "Downloads"},
    };
    for (const auto& c : cases) {
        // Clears the file of the previous row. On the first row there is none, which fs::remove
        // reports by returning false.
        fs::remove(root / "config" / "user-dirs.dirs");
        if (c.line) {
            // The unnamed stream closes at the end of this statement, so the text is on disk
            // before Downloads() reads it.
            std::ofstream(root / "config" / "user-dirs.dirs")
                << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                << *c.line << "\n";
        }
        EXPECT_EQ(XdgFolders::Downloads(), c.expected) << c.line.value_or("(no file)");
    }
    fs::remove_all(root);
}

TEST(XdgFoldersTest, EnsurePrivateFolderCreatesMissingFoldersOnly) {
    char pattern[] = "/tmp/velmora-xdg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    // Mode 0750 differs from the 0700 given to new folders, so the later check would notice if an
    // existing parent were tightened too.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    const fs::path nested = root / "one" / "two";
    EXPECT_EQ(XdgFolders::EnsurePrivateFolder(nested), nested);
    EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // Repeating the call on a folder that already exists must succeed.
    EXPECT_NO_THROW(XdgFolders::EnsurePrivateFolder(nested));

    // A regular file in the way is an error both as the target itself and as a parent of the
    // target.
    std::ofstream(root / "file") << "x";
    EXPECT_THROW(XdgFolders::EnsurePrivateFolder(root / "file"), std::system_error);
    EXPECT_THROW(XdgFolders::EnsurePrivateFolder(root / "file" / "below"), std::system_error);
    fs::remove_all(root);
}

}  // namespace
}  // namespace Velmora::Runtime
