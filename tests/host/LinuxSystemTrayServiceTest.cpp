/*
 * Checks the tray service and the autostart entry it writes, with real files in a temporary folder
 * and fakes for the window and the status icon. TrayRig starts services over one set of
 * preferences and one entry path, so a second Start on the same rig plays a later run of the
 * program. Window changes are posted to the rig's dispatcher, so a test runs it until idle before
 * looking at the window. Tests that are not about the first run set FirstRunKey beforehand, which
 * keeps Start from registering an entry.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "host/linux/AutostartEntry.h"
#include "host/linux/PreferencesFile.h"
#include "host/services/LinuxSystemTrayService.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "support/shared/FakeWindowServices.h"

namespace Velmora::Host {
namespace {

using Linux::AutostartEntry;
using Services::LinuxSystemTrayService;
using Testing::ReadFile;
using Testing::TempFolder;
using Testing::WriteFile;

// A status icon that a test shows and hides as a status-icon host would.
struct FakeStatusIcon : Linux::IStatusIcon {
    explicit FakeStatusIcon(Actions actions) : Do(std::move(actions)) {}
    bool IsShown() const override { return Shown; }
    Runtime::Event<>& ShownChanged() override { return Changed; }
    // The flag changes before the event is raised, so a subscriber that asks IsShown sees the new
    // state. The event is raised even if the value stays the same.
    void SetShown(bool shown) {
        Shown = shown;
        Changed.Raise();
    }
    Actions Do;
    bool Shown = false;
    Runtime::Event<> Changed;
};

// What outlives a single service: folder, dispatcher, preferences and entry path. The default
// MakeIcon captures `this`, so a rig must stay where it was built and not be copied or moved.
struct TrayRig {
    // The icon the service made, if any.
    std::shared_ptr<FakeStatusIcon> Icon;
    // Keeps a second reference to the icon it hands out, so that a test can show it or call its
    // actions. A later service that makes an icon replaces the one held here.
    std::function<std::shared_ptr<Linux::IStatusIcon>(Linux::IStatusIcon::Actions)> MakeIcon =
        [this](Linux::IStatusIcon::Actions actions) {
            Icon = std::make_shared<FakeStatusIcon>(std::move(actions));
            return Icon;
        };
    TempFolder folder;
    Runtime::RunLoopDispatcher ui;
    std::shared_ptr<Linux::PreferencesFile> preferences =
        std::make_shared<Linux::PreferencesFile>(folder / "config/preferences.json");
    std::filesystem::path entryPath = folder / "config/autostart/org.velmora.Client.desktop";

    // Returns only when the first-run registration has ended, so a test can look at the entry and
    // the preferences at once. MakeIcon is copied into the options here; a test that wants no icon
    // must clear it before this call.
    std::unique_ptr<LinuxSystemTrayService> Start(std::vector<std::string> commandLine = {
                                                      "/opt/velmora/velmora"}) {
        // Program has a space in its path, so that the written Exec line needs quotes. It is
        // independent of CommandLine, which only tells how this run was started.
        auto service = std::make_unique<LinuxSystemTrayService>(
            LinuxSystemTrayService::Options{.Preferences = preferences,
                                            .Entry = AutostartEntry(entryPath),
                                            .Program = "/opt/velmora dir/velmora",
                                            .ApplicationName = "Velmora",
                                            .CommandLine = std::move(commandLine),
                                            .UiDispatcher = &ui,
                                            .MakeStatusIcon = MakeIcon,
                                            .Text = {}});
        ui.RunUntilComplete(service->FirstRunRegistration());
        return service;
    }
};

TEST(LinuxSystemTrayServiceTest, TheMarkerAnywhereInTheCommandLineMeansAStartAtLogin) {
    struct Case {
        std::vector<std::string> CommandLine;
        bool AtLogin;
    };
    const Case cases[] = {
        {{"/usr/bin/velmora"}, false},
        {{"/usr/bin/velmora", "--started-at-login"}, true},
        {{"/usr/bin/velmora", "--autostart"}, true},
        {{"/usr/bin/velmora", "x--started-at-login=1"}, true},  // a substring counts
        {{"/tmp/--autostart/velmora"}, true},                   // the program path counts too
        {{"/usr/bin/velmora", "--STARTED-AT-LOGIN"}, false},    // case matters
        {{}, false},
    };
    // The last argument names the failing case; an empty command line has none, and back() on it
    // would be undefined.
    for (const auto& c : cases) {
        EXPECT_EQ(LinuxSystemTrayService::HasStartAtLoginMarker(c.CommandLine), c.AtLogin)
            << (c.CommandLine.empty() ? "" : c.CommandLine.back());
    }
    // The same answer through a running service: the first has the marker in its command line, the
    // second uses the default one without it.
    TrayRig rig;
    EXPECT_TRUE(rig.Start({"/usr/bin/velmora", "--started-at-login"})->WasLaunchedAtStartup());
    EXPECT_FALSE(rig.Start()->WasLaunchedAtStartup());
}

// The client may quit while the first run's entry is still being written on the thread pool.
TEST(LinuxSystemTrayServiceTest, AFirstRunRegistrationOutlivingTheServiceFinishesAlone) {
    TrayRig rig;
    Runtime::Task<> registration;
    {
        LinuxSystemTrayService service(
            LinuxSystemTrayService::Options{.Preferences = rig.preferences,
                                            .Entry = AutostartEntry(rig.entryPath),
                                            .Program = "/opt/velmora/velmora",
                                            .ApplicationName = "Velmora",
                                            .CommandLine = {"/opt/velmora/velmora"},
                                            .UiDispatcher = &rig.ui,
                                            .MakeStatusIcon = {},
                                            .Text = {}});
        // The task handle is kept outside the block, so it can still be awaited once the service
        // is destroyed. The dispatcher has not been run by then.
        registration = service.FirstRunRegistration();
    }
    rig.ui.RunUntilComplete(registration);
    // A fresh AutostartEntry reads the file from disk, so the check does not depend on the
    // destroyed service.
    EXPECT_TRUE(AutostartEntry(rig.entryPath).IsEnabled());
    EXPECT_EQ(rig.preferences->Get(std::string(LinuxSystemTrayService::FirstRunKey)), "true");
}

TEST(LinuxSystemTrayServiceTest, TheFirstRunRegistersOnceAndLaterRunsKeepTheUsersChoice) {
    TrayRig rig;
    auto first = rig.Start();
    // The preferences start without FirstRunKey, which makes this a first run: the entry is
    // written and the key becomes "true".
    EXPECT_TRUE(first->IsStartWithWindowsEnabled());
    EXPECT_EQ(rig.preferences->Get(std::string(LinuxSystemTrayService::FirstRunKey)), "true");
    const std::string entry = ReadFile(rig.entryPath);
    EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\nName=Velmora\n"), std::string::npos);
    // The space in the program path brings the quotes. The marker argument is the one
    // HasStartAtLoginMarker looks for, so a start from this entry is recognized as a start at
    // login.
    EXPECT_NE(entry.find("\nExec=\"/opt/velmora dir/velmora\" --started-at-login\n"),
              std::string::npos)
        << entry;

    EXPECT_TRUE(rig.ui.RunUntilComplete(first->SetStartWithWindowsAsync(false)));
    // The key is already "true", so this start must not register again and undo the user's
    // switching off, although the entry is missing just as on a first run.
    auto second = rig.Start();
    EXPECT_FALSE(second->IsStartWithWindowsEnabled());
    EXPECT_FALSE(std::filesystem::exists(rig.entryPath));
}

TEST(LinuxSystemTrayServiceTest, AFailedFirstRunRegistrationIsTriedAgainAtTheNextStart) {
    TrayRig rig;
    // A file where the autostart folder belongs makes the entry unwritable.
    WriteFile(rig.folder / "config/autostart", "not a folder");
    EXPECT_FALSE(rig.Start()->IsStartWithWindowsEnabled());
    // The key is set only after a successful registration. Were it set here, the next start would
    // take the missing entry for the user's choice.
    EXPECT_EQ(rig.preferences->Get(std::string(LinuxSystemTrayService::FirstRunKey)), std::nullopt);
    std::filesystem::remove(rig.folder / "config/autostart");
    EXPECT_TRUE(rig.Start()->IsStartWithWindowsEnabled());
}

TEST(LinuxSystemTrayServiceTest, ChangingTheSettingRaisesSettingChangedOnlyOnSuccess) {
    TrayRig rig;
    rig.preferences->Set(std::string(LinuxSystemTrayService::FirstRunKey), "true");
    auto service = rig.Start();
    std::vector<std::string> raised;
    auto subscription = service->SettingChanged().Subscribe(
        [&](const std::string& setting) { raised.push_back(setting); });

    EXPECT_TRUE(rig.ui.RunUntilComplete(service->SetStartWithWindowsAsync(true)));
    EXPECT_TRUE(service->IsStartWithWindowsEnabled());
    EXPECT_TRUE(rig.ui.RunUntilComplete(service->SetStartWithWindowsAsync(false)));
    EXPECT_FALSE(service->IsStartWithWindowsEnabled());
    // Switching off what is already off succeeds too and raises the event again, which makes three
    // events for three calls.
    EXPECT_TRUE(rig.ui.RunUntilComplete(service->SetStartWithWindowsAsync(false)));
    EXPECT_EQ(raised.size(), 3u);

    // From here on the entry cannot be written, so the call gives false and the count stays at
    // three.
    std::filesystem::remove_all(rig.folder / "config/autostart");
    WriteFile(rig.folder / "config/autostart", "not a folder");
    EXPECT_FALSE(rig.ui.RunUntilComplete(service->SetStartWithWindowsAsync(true)));
    EXPECT_EQ(raised.size(), 3u);
}

TEST(LinuxSystemTrayServiceTest, AThrowingSubscriberTurnsTheResultFalseButTheChangeStays) {
    TrayRig rig;
    rig.preferences->Set(std::string(LinuxSystemTrayService::FirstRunKey), "true");
    auto service = rig.Start();
    auto subscription = service->SettingChanged().Subscribe(
        [](const std::string&) { throw std::runtime_error("subscriber failed"); });
    // False here does not mean that nothing changed: the entry is written before the subscriber
    // throws, and it is not taken back.
    EXPECT_FALSE(rig.ui.RunUntilComplete(service->SetStartWithWindowsAsync(true)));
    EXPECT_TRUE(service->IsStartWithWindowsEnabled());
}

TEST(LinuxSystemTrayServiceTest, AnEntrySwitchedOffWithHiddenDoesNotCount) {
    TrayRig rig;
    rig.preferences->Set(std::string(LinuxSystemTrayService::FirstRunKey), "true");
    auto service = rig.Start();
    WriteFile(rig.entryPath, "[Desktop Entry]\nType=Application\nExec=velmora\nHidden=true\n");
    EXPECT_FALSE(service->IsStartWithWindowsEnabled());
    // Here Hidden stands in another group; only the [Desktop Entry] group decides.
    WriteFile(rig.entryPath,
              "[Desktop Entry]\nType=Application\nExec=velmora\n[Other]\nHidden=true\n");
    EXPECT_TRUE(service->IsStartWithWindowsEnabled());
}

// The entry is read as the session reads it: a key file, spaces around '=' allowed, localized keys
// apart, GNOME's own switch honoured, and a file that is no key file starts nothing.
TEST(AutostartEntryTest, IsEnabledReadsTheEntryAsTheSessionDoes) {
    TempFolder folder;
    const auto path = folder / "velmora.desktop";
    const std::pair<const char*, bool> cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=velmora\n", true},
        {"[Desktop Entry]\nExec=velmora\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=velmora\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=velmora\nHidden[de]=true\n", true},
        {"[Desktop Entry]\nExec=velmora\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=velmora\nX-GNOME-Autostart-enabled = true\n", true},
        {"# written by hand\n[Desktop Entry]\nExec=velmora\n\n[Other]\nHidden=true\n", true},
        {"not a key file\n", false},
    };
    for (const auto& [contents, enabled] : cases) {
        WriteFile(path, contents);
        EXPECT_EQ(AutostartEntry(path).IsEnabled(), enabled) << contents;
    }
}

TEST(AutostartEntryTest, ExecQuotesWhatTheSessionWouldOtherwiseSplitOrExpand) {
    struct Case {
        std::string Program;
        std::string Exec;
    };
    // A plain path stays bare, while a space or a character special to the session puts the
    // program in quotes. A backslash in the path is escaped twice: one becomes two inside the
    // quotes, and the value's own escape makes them four. For $ the single added backslash becomes
    // two.
    const Case cases[] = {
        {"/usr/bin/velmora", "/usr/bin/velmora --started-at-login"},
        {"/opt/my app/velmora", R"("/opt/my app/velmora" --started-at-login)"},
        // Inside quotes ", `, $ and \ take a backslash; the value's own escape doubles every
        // backslash; % is doubled for the field codes.
        {R"(/o/a"b`c$d\e)", R"("/o/a\\"b\\`c\\$d\\\\e" --started-at-login)"},
        {"/o/100%/velmora", R"("/o/100%%/velmora" --started-at-login)"},
        {"/o/$(reboot);rm", R"("/o/\\$(reboot);rm" --started-at-login)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutostartEntry::ExecValue(c.Program, {"--started-at-login"}), c.Exec);
    }
    TempFolder folder;
    // A value in a key file ends with its line, so a program path with a line break cannot be
    // written. It is refused before the file is created.
    EXPECT_THROW(AutostartEntry(folder / "a.desktop").Write("Velmora", "/o/a\nb", {}),
                 std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(folder / "a.desktop"));
}

TEST(LinuxSystemTrayServiceTest, TheWindowIsHiddenAndShownOnTheUiThreadOnceKept) {
    TrayRig rig;
    rig.preferences->Set(std::string(LinuxSystemTrayService::FirstRunKey), "true");
    auto service = rig.Start();
    auto window = std::make_shared<Shared::Testing::FakeWindowServices>();

    service->HideToTray();  // nothing kept yet
    rig.ui.RunUntilIdle();
    EXPECT_TRUE(window->Visible);

    // The first Initialize decides which window is kept. The second call's window is ignored, so
    // the hide below still acts on the first.
    service->Initialize(window);
    service->Initialize(std::make_shared<Shared::Testing::FakeWindowServices>());  // ignored
    service->HideToTray();
    EXPECT_TRUE(window->Visible);  // posted, not yet run
    rig.ui.RunUntilIdle();
    EXPECT_FALSE(window->Visible);

    service->ShowWindow();
    rig.ui.RunUntilIdle();
    EXPECT_TRUE(window->Visible);

    // With the setting off, HideToTray leaves the window as it is.
    service->SetMinimizeToTrayEnabled(false);
    service->HideToTray();
    rig.ui.RunUntilIdle();
    EXPECT_TRUE(window->Visible);
    // The setting lives in the service and not in the preferences: a new service on the same rig
    // has it on again.
    EXPECT_TRUE(rig.Start()->IsMinimizeToTrayEnabled());  // a new process starts with it on

    service->ExitApplication();
    rig.ui.RunUntilIdle();
    EXPECT_TRUE(window->QuitRequested);

    // Switched on again so that the last check proves something: the window now stays because
    // Dispose let go of it, not because hiding is off.
    service->SetMinimizeToTrayEnabled(true);
    service->Dispose();
    service->Initialize(window);  // still initialized: nothing is kept again
    service->HideToTray();
    rig.ui.RunUntilIdle();
    EXPECT_TRUE(window->Visible);
}

TEST(LinuxSystemTrayServiceTest, InitializeWithoutAWindowKeepsNoneForGood) {
    TrayRig rig;
    rig.preferences->Set(std::string(LinuxSystemTrayService::FirstRunKey), "true");
    auto service = rig.Start();
    auto window = std::make_shared<Shared::Testing::FakeWindowServices>();
    // A null window uses up the one Initialize that counts, so the real window passed next is not
    // kept and cannot be hidden.
    service->Initialize(nullptr);
    service->Initialize(window);
    service->HideToTray();
    rig.ui.RunUntilIdle();
    EXPECT_TRUE(window->Visible);
}

// A start at login hides the window only once a status-icon host shows the icon, so the member
// can bring it back; the wait is bounded, and without an icon the window stays.
TEST(LinuxSystemTrayServiceTest, AStartAtLoginHidesTheWindowOnlyOnceTheIconIsShown) {
    using namespace std::chrono_literals;
    // ShownAt is the time after the hide request at which the host shows the icon: 0ms means
    // before the delay has passed, and nullopt means never. Hidden is the state expected at the
    // end.
    struct Case {
        const char* Name;
        bool WithIcon;
        std::optional<std::chrono::milliseconds> ShownAt;
        bool Hidden;
    };
    const Case cases[] = {
        {"host already there", true, 0ms, true},   {"host comes later", true, 5s, true},
        {"host comes too late", true, 31s, false}, {"no host", true, std::nullopt, false},
        {"no icon", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        TrayRig rig;
        // Time moves only through AdvanceTime, so delays of many seconds pass without waiting.
        rig.ui.UseManualClock();
        if (!c.WithIcon) rig.MakeIcon = {};
        rig.preferences->Set(std::string(LinuxSystemTrayService::FirstRunKey), "true");
        auto service = rig.Start({"/opt/velmora/velmora", "--started-at-login"});
        auto window = std::make_shared<Shared::Testing::FakeWindowServices>();
        service->Initialize(window);
        EXPECT_EQ(rig.Icon != nullptr, c.WithIcon) << c.Name;
        // The hide waits at least 500 ms, and the wait for the icon ends after 30 s.
        service->HideAtLoginOnceTheIconIsShown(500ms, 30s);
        if (c.ShownAt == 0ms) rig.Icon->SetShown(true);
        rig.ui.AdvanceTime(400ms);
        rig.ui.RunUntilIdle();
        EXPECT_TRUE(window->Visible) << c.Name << ": not before the delay";
        // 400 ms have already passed, so for 5s the clock moves on by 4600 ms and the icon appears
        // exactly 5 s after the request. For 31s it moves by 30600 ms, past the limit even if that
        // were counted from the end of the 500 ms delay.
        if (c.ShownAt && *c.ShownAt > 0ms) {
            rig.ui.AdvanceTime(*c.ShownAt - 400ms);
            rig.ui.RunUntilIdle();
            rig.Icon->SetShown(true);
        }
        // Goes past the delay and the limit in every case, so the window's state is final.
        rig.ui.AdvanceTime(40s);
        rig.ui.RunUntilIdle();
        EXPECT_EQ(!window->Visible, c.Hidden) << c.Name;
        // An icon that comes too late still counts as shown, although the window is no longer
        // hidden for it.
        EXPECT_EQ(service->IsStatusIconShown(), c.ShownAt.has_value()) << c.Name;
    }
}

TEST(LinuxSystemTrayServiceTest, TheIconShowsHidesAndQuitsAndClickingTogglesTheWindow) {
    TrayRig rig;
    rig.preferences->Set(std::string(LinuxSystemTrayService::FirstRunKey), "true");
    auto service = rig.Start();
    auto window = std::make_shared<Shared::Testing::FakeWindowServices>();
    EXPECT_EQ(rig.Icon, nullptr) << "no icon before the window is kept";
    service->Initialize(window);
    ASSERT_NE(rig.Icon, nullptr);
    // The actions belong to the icon, which the rig keeps alive, so the reference holds to the end
    // of the test. The test calls them in place of a status-icon host.
    const auto& act = rig.Icon->Do;
    act.Hide();
    rig.ui.RunUntilIdle();
    EXPECT_FALSE(window->Visible);
    EXPECT_FALSE(act.IsWindowVisible());
    act.Show();
    rig.ui.RunUntilIdle();
    EXPECT_TRUE(window->Visible);
    act.Quit();
    rig.ui.RunUntilIdle();
    EXPECT_TRUE(window->QuitRequested);
}

}  // namespace
}  // namespace Velmora::Host
