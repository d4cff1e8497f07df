/*
 * Exercises the host's desktop services on real files in temporary folders: the preferences store,
 * the app storage and device identity built on it, link opening, route matching and font
 * registration. Persistence is checked by writing through one PreferencesFile and reading through
 * a new one on the same path, so that the answer comes from disk. Device facts are read below a
 * made-up root folder, and links go to a launcher that only records them. The font tests use the
 * files FontRegistry names, which must exist on the machine.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>

#include <boost/json.hpp>

#include <regex>
#include <set>
#include <stdexcept>
#include <thread>

#include "HostTestSupport.h"
#include "host/HostRoutes.h"
#include "host/linux/AssetCatalog.h"
#include "host/linux/DeviceFacts.h"
#include "host/linux/FontRegistry.h"
#include "host/linux/PreferencesFile.h"
#include "host/services/DesktopAppStorage.h"
#include "host/services/DeviceInfoServiceDesktop.h"
#include "host/services/ExternalLinkServiceDesktop.h"
#include "runtime/tasks/RunLoopDispatcher.h"

namespace Velmora::Host {
namespace {

using Linux::PreferencesFile;
using Testing::ReadFile;
using Testing::TempFolder;
using Testing::WriteFile;

// Keeps only the permission bits. The struct starts zeroed, so a path that cannot be read gives 0,
// which matches neither expected mode.
unsigned Mode(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(PreferencesFileTest, ValuesSurviveARestartInAPrivateFile) {
    TempFolder folder;
    const auto path = folder / "velmora/preferences.json";
    {
        PreferencesFile preferences(path);
        EXPECT_EQ(preferences.Get("culture"), std::nullopt);
        preferences.Set("culture", "de-DE");
        preferences.Set("dismissed", "2.1.0");
        preferences.Remove("dismissed");
        // Removing a key that was never stored must pass quietly.
        preferences.Remove("never-stored");
    }
    PreferencesFile restarted(path);
    EXPECT_EQ(restarted.Get("culture"), "de-DE");
    EXPECT_EQ(restarted.Get("dismissed"), std::nullopt);
    EXPECT_EQ(Mode(path), 0600u);
    // The test never creates this folder itself, so its owner-only mode is the store's doing.
    EXPECT_EQ(Mode(path.parent_path()), 0700u);
}

// Storing the value a key already holds writes nothing (each write flushes the disk twice).
TEST(PreferencesFileTest, StoringTheSameValueAgainWritesNothing) {
    TempFolder folder;
    const auto path = folder / "preferences.json";
    PreferencesFile preferences(path);
    preferences.Set("state", "{}");
    // A write shows as a new inode number, because the store replaces the file instead of writing
    // into it. Two quick writes could share a timestamp, so the time of change would prove less.
    const auto inode = [&] {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_ino;
    };
    const auto written = inode();
    preferences.Set("state", "{}");
    EXPECT_EQ(inode(), written);
    preferences.Set("state", "{\"a\":1}");
    EXPECT_NE(inode(), written);
    EXPECT_EQ(PreferencesFile(path).Get("state"), "{\"a\":1}");
}

TEST(PreferencesFileTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    TempFolder folder;
    const auto path = folder / "preferences.json";
    // Well-formed JSON still counts as damaged when a value is not a string.
    WriteFile(path, R"({"culture": 7})");
    PreferencesFile preferences(path);
    EXPECT_EQ(preferences.Get("culture"), std::nullopt);
    preferences.Set("culture", "fr-FR");
    // The damaged text is kept unchanged beside the original path, which the next Set fills with a
    // fresh file.
    EXPECT_EQ(ReadFile(path.string() + ".damaged"), R"({"culture": 7})");
    EXPECT_EQ(PreferencesFile(path).Get("culture"), "fr-FR");
}

// A writer killed in the middle of writing leaves either the old or the new file, whole.
TEST(PreferencesFileTest, AWriterKilledMidWriteLeavesAWholeFile) {
    TempFolder folder;
    const auto path = folder / "preferences.json";
    PreferencesFile(path).Set("generation", "0");
    // The child sends one byte through this pipe once generation 1 is stored, so it is not killed
    // before there is something to check.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The child stays in the endless loop until it is killed. It must not leave this block, or it
    // would run the rest of the tests as a second process.
    if (writer == 0) {
        ::close(ready[0]);
        PreferencesFile preferences(path);
        // Four megabytes make each write long enough for the kill to have a good chance of landing
        // inside one.
        const std::string bulk(4 * 1024 * 1024, 'x');
        for (int generation = 1;; ++generation) {
            preferences.Set("bulk", bulk);
            // From the second round on, the bulk is unchanged and storing it writes nothing, but
            // each new generation replaces the whole file, bulk included.
            preferences.Set("generation", std::to_string(generation));
            if (generation == 1) (void)!::write(ready[1], "r", 1);
        }
    }
    ::close(ready[1]);
    char signal = 0;
    // The parent has closed its own writing end, so a child that dies early makes this read return
    // 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::kill(writer, SIGKILL);
    // Waiting for the child's end makes sure that nothing changes the file while it is read below.
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::close(ready[0]);

    const auto text = ReadFile(path);
    const auto document = boost::json::parse(text).as_object();
    EXPECT_GE(std::stoi(std::string(document.at("generation").as_string())), 1);
    // The bulk was stored before generation 1, so whichever generation survived, the bulk must be
    // there in full.
    EXPECT_EQ(PreferencesFile(path).Get("bulk")->size(), 4u * 1024 * 1024);
}

TEST(DesktopAppStorageTest, AMissingKeyReadsAsEmptyTextAndFailuresFaultTheTask) {
    TempFolder folder;
    Services::DesktopAppStorage storage(
        std::make_shared<PreferencesFile>(folder / "preferences.json"));
    // PreferencesFile answers nullopt for a missing key, but the storage turns that into "", so
    // its callers cannot tell a missing key from an empty value.
    EXPECT_EQ(storage.GetItemAsync("state").Result(), "");
    storage.SetItemAsync("state", "{}").Result();
    EXPECT_EQ(storage.GetItemAsync("state").Result(), "{}");
    storage.RemoveItemAsync("state").Result();
    EXPECT_EQ(storage.GetItemAsync("state").Result(), "");

    // The folder of the file is a file: every write fails.
    WriteFile(folder / "blocked", "");
    Services::DesktopAppStorage blocked(
        std::make_shared<PreferencesFile>(folder / "blocked/preferences.json"));
    // The call itself does not throw. The task holds the error, and Result() throws it again.
    auto write = blocked.SetItemAsync("state", "{}");
    EXPECT_TRUE(write.IsFaulted());
    EXPECT_THROW(write.Result(), std::system_error);
}

TEST(DeviceInfoServiceTest, TheDeviceIdIsCreatedOnceAndKept) {
    TempFolder folder;
    const auto path = folder / "preferences.json";
    // Each call builds a new service over the same file, so an id that stays the same must have
    // been read back from disk.
    auto service = [&] {
        return Services::DeviceInfoServiceDesktop(std::make_shared<PreferencesFile>(path), {});
    };
    const auto id = service().GetDeviceId();
    // The fixed 4 and the 8, 9, a or b are the version and variant marks of a random UUID.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_EQ(service().GetDeviceId(), id);

    // An empty stored id counts as none, so a new one is made: 32 hex digits and 4 hyphens, 36
    // characters.
    PreferencesFile(path).Set(Services::DeviceInfoServiceDesktop::DeviceIdKey, "");
    const auto replaced = service().GetDeviceId();
    EXPECT_EQ(replaced.size(), 36u);
    EXPECT_NE(replaced, id);
}

TEST(DeviceInfoServiceTest, ConcurrentFirstCallsAgreeOnOneId) {
    TempFolder folder;
    Services::DeviceInfoServiceDesktop service(
        std::make_shared<PreferencesFile>(folder / "preferences.json"), {});
    // Sized before the threads start, so the vector never moves its elements while each thread
    // writes to its own.
    std::vector<std::string> ids(8);
    std::vector<std::thread> threads;
    for (auto& id : ids) threads.emplace_back([&] { id = service.GetDeviceId(); });
    for (auto& thread : threads) thread.join();
    // A set drops duplicates, so one element left means that all eight threads got the same id.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
}

TEST(DeviceInfoServiceTest, TheDeviceRecordComesFromTheSystemWithFallbacks) {
    TempFolder root;
    WriteFile(root / "sys/class/dmi/id/product_name", "ThinkPad X1 Carbon\n");
    WriteFile(root / "sys/class/dmi/id/sys_vendor", "LENOVO\n");
    WriteFile(root / "etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
    // Without the hypervisor flag the processor counts as real, which gives the type "Physical"
    // below.
    WriteFile(root / "proc/cpuinfo", "processor : 0\nflags : fpu vme sse2\n");
    TempFolder folder;
    auto preferences = std::make_shared<PreferencesFile>(folder / "preferences.json");

    auto facts = Linux::DeviceFacts::Read(root.Path());
    // Set by hand so that the expected device name does not depend on the machine running the
    // test.
    facts.HostName = "desk";
    Services::DeviceInfoServiceDesktop service(preferences, facts);
    const auto detail = service.GetDeviceDetailAsync().Result();
    EXPECT_EQ(detail.Platform, "Linux");
    EXPECT_EQ(detail.Model, "ThinkPad X1 Carbon");
    EXPECT_EQ(detail.Manufacturer, "LENOVO");
    EXPECT_EQ(detail.DeviceType, "Physical");
    // The 12 is VERSION_ID without its quotes. The model and manufacturer likewise lose their
    // trailing line feed.
    EXPECT_EQ(detail.OSVersion, "Linux 12");
    EXPECT_EQ(detail.AppName, "Velmora");
    EXPECT_FALSE(detail.AppVersion.empty());
    EXPECT_EQ(service.GetDeviceName(), "desk (Linux)");
    EXPECT_TRUE(service.IsPhysicalDevice());

    // Only the processor file exists here, so the model and manufacturer must fall back to fixed
    // texts, while the hypervisor flag alone makes the type "Virtual".
    TempFolder bare;
    WriteFile(bare / "proc/cpuinfo", "flags : fpu hypervisor\n");
    Services::DeviceInfoServiceDesktop virtualMachine(preferences,
                                                      Linux::DeviceFacts::Read(bare.Path()));
    const auto sparse = virtualMachine.GetDeviceDetailAsync().Result();
    EXPECT_EQ(sparse.Model, "Unknown model");
    EXPECT_EQ(sparse.Manufacturer, "Unknown manufacturer");
    EXPECT_EQ(sparse.DeviceType, "Virtual");
    // True here as well: this answer does not follow DeviceType.
    EXPECT_TRUE(virtualMachine.IsPhysicalDevice());
}

// Notes each address instead of opening it, so the test can tell a refused link from one passed
// on.
class RecordingLauncher : public Linux::IUriLauncher {
public:
    Runtime::Task<> LaunchAsync(std::string uri) override {
        Launched.push_back(uri);
        co_return;
    }
    std::vector<std::string> Launched;
};

TEST(ExternalLinkServiceTest, OnlyAbsoluteHttpsAddressesReachTheLauncher) {
    auto launcher = std::make_shared<RecordingLauncher>();
    Services::ExternalLinkServiceDesktop links(std::make_shared<Linux::BrowserLauncher>(launcher));
    // Covers app routes, empty and free text, plain http, other schemes, https without a host, and
    // an address carrying a user name and password.
    for (const char* refused : {"settings", "/chat/1", "", "not an address", "http://example.org/",
                                "javascript:alert(1)", "file:///etc/passwd", "https:relative",
                                "mailto:someone@example.org", "https://user:pw@example.org/"}) {
        SCOPED_TRACE(refused);
        auto task = links.OpenUrlAsync(refused);
        EXPECT_TRUE(task.IsFaulted());
    }
    // The faulted tasks alone would not prove this: the launcher could have been called before the
    // failure.
    EXPECT_TRUE(launcher->Launched.empty());

    links.OpenUrlAsync("https://example.org/a?b=1#c").Result();
    EXPECT_EQ(launcher->Launched, std::vector<std::string>{"https://example.org/a?b=1#c"});
}

TEST(HostRoutesTest, RoutesCompareTheirFirstPathSegmentIgnoringCase) {
    // The expected segment keeps its case, as "Login" shows; only IsRoute ignores it. Leading
    // slashes are skipped, and the query is cut off, so the slash in "login?x=/a" does not count.
    const std::pair<const char*, const char*> segments[] = {
        {"", ""},
        {"/", ""},
        {"login", "login"},
        {"/Login/", "Login"},
        {"login?x=/a", "login"},
        {"login#top", "login"},
        {"chat/login", "chat"},
        {"//settings/x", "settings"},
    };
    for (const auto& [path, segment] : segments) {
        EXPECT_EQ(HostRoutes::FirstSegment(path), segment) << path;
    }
    EXPECT_TRUE(HostRoutes::IsRoute("LOGIN?returnUrl=%2Fchat", HostRoutes::Login));
    // The whole segment must match, not just its beginning, and a name inside the query is no
    // route.
    EXPECT_FALSE(HostRoutes::IsRoute("login-help", HostRoutes::Login));
    EXPECT_FALSE(HostRoutes::IsRoute("chat?next=login", HostRoutes::Login));
}

TEST(FontRegistryTest, TheAppFontsAreKnownToFontconfigAfterRegistration) {
    // The returned list holds the fonts that could not be registered, so empty means success.
    EXPECT_TRUE(
        Linux::FontRegistry::RegisterWithFontconfig(Linux::FontRegistry::AppFonts()).empty());
    // The application set holds only fonts this process added, so a copy installed on the system
    // cannot satisfy the check. Fontconfig owns the set and it may be null.
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
    std::set<std::string> files;
    for (int index = 0; fonts != nullptr && index < fonts->nfont; ++index) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) == FcResultMatch) {
            files.insert(reinterpret_cast<const char*>(file));
        }
    }
    for (const auto& font : Linux::FontRegistry::AppFonts()) {
        EXPECT_TRUE(files.contains(font.File.string())) << font.File;
    }
    const std::vector<Linux::AppFont> missing = {{"Missing", "/nonexistent/font.ttf"}};
    EXPECT_EQ(Linux::FontRegistry::RegisterWithFontconfig(missing).size(), 1u);
    // Releases fontconfig's global state, including the set read above; the paths were copied into
    // strings before.
    FcFini();
}

TEST(FontRegistryTest, ThePageGetsEachFontAndOneStylesheetFromTheAppScheme) {
    Linux::AssetCatalog assets;
    auto fonts = Linux::FontRegistry::AppFonts();
    // One unreadable font must be reported without keeping the others from the page.
    fonts.push_back({"Missing", "/nonexistent/font.ttf"});
    const auto missing = Linux::FontRegistry::AddToAssets(assets, fonts);
    ASSERT_EQ(missing.size(), 1u);

    const auto stylesheet = assets.Find(Linux::FontRegistry::StylesheetPath);
    ASSERT_TRUE(stylesheet);
    for (const auto& font : Linux::FontRegistry::AppFonts()) {
        const auto file = assets.Find("/fonts/" + font.Alias + ".ttf");
        ASSERT_TRUE(file) << font.Alias;
        EXPECT_EQ(file->ContentType, "font/ttf");
        EXPECT_EQ(file->Content.size(), std::filesystem::file_size(font.File));
        EXPECT_NE(stylesheet->Content.find("font-family: \"" + font.Alias + "\""),
                  std::string_view::npos);
    }
    // A font that was not loaded gets no rule, since the page could not fetch its file.
    EXPECT_EQ(stylesheet->Content.find("Missing"), std::string_view::npos);
}

}  // namespace
}  // namespace Velmora::Host
