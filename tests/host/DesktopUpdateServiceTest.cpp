#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostTestSupport.h"
#include "PackageKitStandIn.h"
#include "devserver/DevServer.h"
#include "host/HostComposition.h"
#include "host/services/DesktopUpdateService.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/http/HttpClientFactory.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiUrlBuilder.h"
#include "support/shared/FakeDeviceInfoService.h"

namespace Velmora::Host {
namespace {

using Services::DesktopUpdateService;
using Shared::Services::DownloadProgress;
using Shared::Services::DownloadState;
using Testing::PackageKitStandIn;
using Testing::ReadFile;
using Testing::TempFolder;
using Testing::WriteFile;

// Records the addresses it was asked to open.
class RecordingUriLauncher : public Linux::IUriLauncher {
public:
    // Completes without suspending, so the address is in the list as soon as the task has run.
    Runtime::Task<> LaunchAsync(std::string uri) override {
        Opened.push_back(std::move(uri));
        co_return;
    }
    std::vector<std::string> Opened;
};

// The dev server with its test controls, shared by the tests of this file.
class UpdateServer {
public:
    // Port 0 lets the system pick a free port, which Start returns. The data folder is found
    // through VELMORA_SOURCE_DIR, or from the working directory when that is not set.
    UpdateServer() {
        DevServer::DevServerOptions options;
        options.Port = 0;
        options.TestControl = true;
        const char* source = std::getenv("VELMORA_SOURCE_DIR");
        options.DataFolder = std::filesystem::path(source ? source : ".") / "tools/devserver/data";
        server_ = std::make_unique<DevServer::DevServer>(options);
        port_ = server_->Start();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The query steers how the server sends the package, such as its size, pace or signature. The
    // announced version is part of the file name.
    std::string Package(const std::string& query = "") const {
        return Base() + "downloads/velmora_9.9.0.412_amd64.deb" +
               (query.empty() ? "" : "?" + query);
    }

private:
    std::unique_ptr<DevServer::DevServer> server_;
    int port_ = 0;
};

// A function-local static: the server starts at the first use and then runs until the process
// ends, so the tests do not each start one.
UpdateServer& Server() {
    static UpdateServer server;
    return server;
}

// The private bus of the test's session (tests/host/run-with-keyring.sh --no-keyring).
std::string TestBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address != nullptr ? address : "";
}

// The public key handed to the service as its only trusted key; packages from the dev server are
// verified against it.
std::string TestKey() {
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    return ReadFile(std::filesystem::path(source ? source : ".") /
                    "tools/devserver/data/updates/test-signing-key.pub.pem");
}

// A text that only the tests use, so finding it in a report proves that the service took it from
// NotVerifiedText.
constexpr std::string_view kNotVerified = "the update could not be verified (test text)";

// Holds what a service is built from. The fixture keeps the parts itself, so a test can change one
// before calling Make and inspect it afterwards.
class DesktopUpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(TestBus().empty()) << "runs on a private D-Bus session";
        packageKit =
            std::make_unique<PackageKitStandIn>(TestBus(), PackageKitStandIn::Answer::Install);
        Runtime::ServiceCollection services;
        Runtime::HttpClientFactoryOptions clients;
        // The lambda below copies the address, as it runs later, when a client is created.
        const std::string base = Server().Base();
        clients.AddClient(std::string(HostComposition::PlainClientName))
            .ConfigureHttpClient(
                [base](Runtime::HttpClient& client) { client.SetBaseAddress(base); });
        Runtime::HttpClientFactory::AddTo(services, std::move(clients));
        provider = services.BuildServiceProvider();
        device->Detail.Platform = "Linux";
    }

    // Builds a service from the fixture's present state: installerBus and the device details have
    // to be set before the call. Services made in one test share the preferences, the browser
    // record and the console.
    std::unique_ptr<DesktopUpdateService> Make(
        std::string version = "1.0.0",
        std::int64_t maxPackageBytes = DesktopUpdateService::DefaultMaxPackageBytes) {
        // Both browser routes end in the same recorder, so one list shows whatever was opened.
        // Loopback http is allowed because the dev server has no https, and the short settle delay
        // keeps the tests quick.
        DesktopUpdateService::Platform platform{
            .Preferences = preferences,
            .Browser = std::make_shared<Linux::BrowserLauncher>(browser),
            .LoopbackBrowser = browser,
            .Installer = std::make_shared<Linux::PackageKitInstaller>(installerBus),
            .Restart = [this] { ++restarts; },
            .NotVerifiedText = [] { return std::string(kNotVerified); },
            .TrustedKeys = {testKey},
            .AllowLoopbackHttp = true,
            .InstallerFolder = folder / "cache/velmora/updates",
            .Console = &console,
            .UiDispatcher = &ui,
            .CurrentVersion = std::move(version),
            .MaxPackageBytes = maxPackageBytes,
            .SettleDelay = std::chrono::milliseconds(20)};
        return std::make_unique<DesktopUpdateService>(
            provider->GetRequiredService<Runtime::IHttpClientFactory>(),
            std::make_shared<Shared::Services::ApiUrlBuilder>(
                Shared::Models::Configuration::ApiConfiguration{}),
            device, std::move(platform));
    }

    // One download as the caller saw it. Reports and Times are filled together, so the same index
    // in both means the same report.
    struct Run {
        bool Result = false;
        std::vector<DownloadProgress> Reports;
        std::vector<std::chrono::steady_clock::time_point> Times;
        std::vector<DownloadState> States() const {
            std::vector<DownloadState> states;
            for (const auto& report : Reports) states.push_back(report.State);
            return states;
        }
    };

    // The server's announcement (version 9.9.0.412), which the download is checked against.
    void Announce(DesktopUpdateService& service) {
        ASSERT_TRUE(ui.RunUntilComplete(service.CheckForUpdatesAsync()).UpdateAvailable);
    }

    // Announces, downloads and then runs the dispatcher until it is idle, so that reports still
    // queued are delivered while the local run they write to is alive.
    Run Download(DesktopUpdateService& service, const std::string& address,
                 Runtime::CancellationToken token = {}) {
        Announce(service);
        Run run;
        run.Result = ui.RunUntilComplete(service.DownloadUpdateWithProgressAsync(
            address,
            [&run](const DownloadProgress& progress) {
                run.Reports.push_back(progress);
                run.Times.push_back(std::chrono::steady_clock::now());
            },
            token));
        ui.RunUntilIdle();
        return run;
    }

    // With the error code, a folder that does not exist gives an empty list and not an exception.
    // No folder and no files thus both count as nothing left behind.
    std::vector<std::filesystem::path> Installers() const {
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::directory_iterator(folder / "cache/velmora/updates", ignored)) {
            files.push_back(entry.path());
        }
        return files;
    }

    TempFolder folder;
    Runtime::RunLoopDispatcher ui;
    // A pointer, so that a test can take the package service off the bus or start one that answers
    // differently.
    std::unique_ptr<PackageKitStandIn> packageKit;
    std::shared_ptr<Runtime::ServiceProvider> provider;
    std::shared_ptr<Shared::Testing::FakeDeviceInfoService> device =
        std::make_shared<Shared::Testing::FakeDeviceInfoService>();
    std::shared_ptr<Linux::PreferencesFile> preferences =
        std::make_shared<Linux::PreferencesFile>(folder / "config/preferences.json");
    std::shared_ptr<RecordingUriLauncher> browser = std::make_shared<RecordingUriLauncher>();
    // Read once for each test and passed on by Make.
    std::string testKey = TestKey();
    // Where the installer looks for the package service.
    std::string installerBus = TestBus();
    std::ostringstream console;
    int restarts = 0;
};

using S = DownloadState;

TEST_F(DesktopUpdateServiceTest, TheVersionCheckAsksWithEscapedValuesAndKeepsTheCurrentVersion) {
    // The space, "&" and "=" would break the query if sent as they are: "x=1" would arrive as a
    // parameter of its own.
    auto service = Make("1.0.0 beta&x=1");
    const auto result = ui.RunUntilComplete(service->CheckForUpdatesAsync());
    EXPECT_TRUE(result.UpdateAvailable);
    EXPECT_EQ(result.LatestVersion, "9.9.0.412");
    // The server saw the whole version as one value: the escaping held.
    EXPECT_EQ(result.CurrentVersion, "1.0.0 beta&x=1");
    // rfind with position 0 matches only at the start, so this checks the prefix of the address.
    EXPECT_EQ(result.DownloadUrl.rfind(Server().Base() + "downloads/", 0), 0u);
    // The markup arrives unchanged in the notes; the service does not strip it.
    EXPECT_NE(result.ReleaseNotes.find("<b>Not bold</b>"), std::string::npos);
}

TEST_F(DesktopUpdateServiceTest, AFailedVersionCheckIsNoUpdateWithTheCurrentVersion) {
    device->Detail.Platform = "";  // a device without a platform name fails the check
    auto service = Make("2.0.0");
    // The failure does not come out as an exception: the caller gets a normal result with the
    // current version filled in, and the reason goes to the console.
    const auto result = ui.RunUntilComplete(service->CheckForUpdatesAsync());
    EXPECT_FALSE(result.UpdateAvailable);
    EXPECT_EQ(result.CurrentVersion, "2.0.0");
    EXPECT_TRUE(result.LatestVersion.empty());
    EXPECT_TRUE(result.DownloadUrl.empty());
    EXPECT_NE(console.str().find("Checking for updates failed: "), std::string::npos);
}

// A verified package goes to the package service, which installs it; then the client restarts
// into the new version. The package is not kept.
TEST_F(DesktopUpdateServiceTest, AVerifiedPackageIsInstalledAndTheClientRestarts) {
    auto service = Make();
    const auto run = Download(*service, Server().Package("size=1000"));
    EXPECT_TRUE(run.Result);
    // A body smaller than one chunk: the start, the first chunk, the end.
    ASSERT_EQ(run.States(), (std::vector<S>{S::Downloading, S::Downloading, S::Completed}));
    // Report 0 is the start, 1 the only chunk and 2 the end. The chunk is the whole body, 1000 of
    // 1000 bytes, so it already stands at 100 percent.
    EXPECT_EQ(run.Reports[1].BytesDownloaded, 1000);
    EXPECT_EQ(run.Reports[1].PercentComplete, 100);
    EXPECT_EQ(run.Reports[2].PercentComplete, 100);
    EXPECT_EQ(run.Reports[2].BytesDownloaded, 1000);
    // The last report names the file even though it has been deleted by now; the path is compared
    // with what the package service was given.
    const std::filesystem::path package = run.Reports[2].FilePath.value_or("");
    EXPECT_EQ(package.parent_path(), folder / "cache/velmora/updates");
    EXPECT_EQ(package.extension(), ".deb");

    const auto installations = packageKit->Installations();
    ASSERT_EQ(installations.size(), 1u);
    EXPECT_EQ(installations[0].Files, std::vector<std::string>{package.string()});
    EXPECT_EQ(installations[0].FileStart, "!<arch>\n") << "the package was there, whole";
    EXPECT_EQ(installations[0].Flags, 0u);
    EXPECT_EQ(installations[0].Hints, std::vector<std::string>{"interactive=true"});
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(Installers().empty());
    // The folder must be open to its owner alone, so that other users can neither read nor replace
    // a package waiting to be installed.
    struct stat info {};
    ::stat((folder / "cache/velmora/updates").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(browser->Opened.empty());
}

TEST_F(DesktopUpdateServiceTest, ProgressIsReportedAtMostEveryHundredMilliseconds) {
    auto service = Make();
    // 40 pieces of 8 KiB, 15 ms apart: about 600 ms of body.
    const auto run = Download(*service, Server().Package("size=327680&chunk=8192&pace=15"));
    ASSERT_TRUE(run.Result);
    // With four reports the loop below runs once, for index 2. Fewer would let the test pass
    // without comparing anything.
    ASSERT_GE(run.Reports.size(), 4u);
    // Leaves out the start, and uses the first chunk only as the point to measure from. The final
    // report is left out too, as it may follow the last progress report sooner than 100 ms.
    for (std::size_t i = 2; i + 1 < run.Reports.size(); ++i) {
        EXPECT_GE(run.Times[i] - run.Times[i - 1], std::chrono::milliseconds(100)) << i;
        EXPECT_GE(run.Reports[i].BytesDownloaded, run.Reports[i - 1].BytesDownloaded);
        // The percentage is cut, not rounded: 8192 of 327680 bytes is 2.5 percent and is reported
        // as 2.
        EXPECT_EQ(run.Reports[i].PercentComplete,
                  static_cast<int>(run.Reports[i].BytesDownloaded * 100 / 327680));
    }
    EXPECT_EQ(run.Reports.back().State, S::Completed);
}

TEST_F(DesktopUpdateServiceTest, WithoutALengthThePercentStaysZeroUntilTheEnd) {
    auto service = Make();
    const auto run =
        Download(*service, Server().Package("size=200000&chunk=50000&pace=60&unknownLength=1"));
    ASSERT_TRUE(run.Result);
    // Covers the reports before the last. Without a total there is nothing to divide by, so the
    // percentage stays 0 and TotalBytes is empty.
    for (std::size_t i = 0; i + 1 < run.Reports.size(); ++i) {
        EXPECT_EQ(run.Reports[i].PercentComplete, 0);
        EXPECT_FALSE(run.Reports[i].TotalBytes);
    }
    EXPECT_EQ(run.Reports.back().State, S::Completed);
    EXPECT_EQ(run.Reports.back().PercentComplete, 100);
    // The closing report carries no byte count when the length was unknown, whereas with a known
    // length it carries the full size.
    EXPECT_EQ(run.Reports.back().BytesDownloaded, 0);
}

TEST_F(DesktopUpdateServiceTest, CancellingDeletesThePartialPackageAndInstallsNothing) {
    auto service = Make();
    // The Download helper only records, so this test announces and downloads by itself in order to
    // cancel from the progress callback.
    Announce(*service);
    Runtime::CancellationTokenSource cancel;
    bool cancelled = false;
    Run run;
    std::size_t partialFiles = 0;
    // About 49 pieces 20 ms apart take roughly a second, so the cancellation at the first bytes
    // comes well before the end.
    run.Result = ui.RunUntilComplete(service->DownloadUpdateWithProgressAsync(
        Server().Package("size=400000&chunk=8192&pace=20"),
        [&](const DownloadProgress& progress) {
            run.Reports.push_back(progress);
            // Waits for real data, because the start report comes with 0 bytes. The flag makes the
            // cancellation happen once, even if further reports follow.
            if (progress.BytesDownloaded > 0 && !cancelled) {
                cancelled = true;
                // Counted before cancelling. The partial file must exist now, or the empty folder
                // checked later would prove nothing.
                partialFiles = Installers().size();
                cancel.Cancel();
            }
        },
        cancel.Token()));
    EXPECT_FALSE(run.Result);
    EXPECT_EQ(run.States().back(), S::Cancelled);
    EXPECT_EQ(run.Reports.back().ErrorMessage, std::string(DesktopUpdateService::CancelledText));
    EXPECT_EQ(partialFiles, 1u) << "the download was under way";
    EXPECT_TRUE(Installers().empty());
    EXPECT_TRUE(packageKit->Installations().empty());
    EXPECT_TRUE(browser->Opened.empty());
    EXPECT_EQ(restarts, 0);
}

// A package that fails verification is deleted and nothing else is offered: not installed, not
// opened in the browser. Verification fails for a wrong or missing signature, and for a validly
// signed package whose own version is not the announced one (an older one replayed) or is not
// newer than the running client.
TEST_F(DesktopUpdateServiceTest, AFailedVerificationIsFinal) {
    struct Case {
        std::string Query;
        std::string RunningVersion;
    };
    // The announced version is 9.9.0.412. Package 9.9.1 is newer than the running 1.0.0 and still
    // refused, because it is not the announced one. In the last case the package matches the
    // announcement, but the client already runs 10.0.0, which is higher.
    const Case cases[] = {
        {"size=5000&tamper=1", "1.0.0"},
        {"size=5000&unsigned=1", "1.0.0"},
        {"size=5000&packageVersion=0.9.0", "1.0.0"},
        {"size=5000&packageVersion=9.9.1", "1.0.0"},
        {"size=5000", "10.0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Query + " running " + c.RunningVersion);
        // The recorder outlives the cases, so it is emptied for each one.
        browser->Opened.clear();
        auto service = Make(c.RunningVersion);
        const auto run = Download(*service, Server().Package(c.Query));
        EXPECT_FALSE(run.Result);
        // Completed stands for the finished download; the verification comes after it and adds
        // Failed. No OpeningBrowser appears, which separates this from a failed download.
        EXPECT_EQ(run.States(),
                  (std::vector<S>{S::Downloading, S::Downloading, S::Completed, S::Failed}));
        EXPECT_EQ(run.Reports.back().ErrorMessage, std::string(kNotVerified));
        EXPECT_TRUE(Installers().empty());
        EXPECT_TRUE(packageKit->Installations().empty());
        EXPECT_TRUE(browser->Opened.empty());
        EXPECT_EQ(restarts, 0);
    }
    EXPECT_NE(console.str().find("could not be verified"), std::string::npos);
}

// An installation the package service could not complete, or that the member did not allow, is
// said on the banner; the client keeps running and offers nothing else.
TEST_F(DesktopUpdateServiceTest, AFailedOrRefusedInstallationIsSaidAndTheClientKeepsRunning) {
    struct Case {
        PackageKitStandIn::Answer Answer;
        std::string_view Text;
    };
    const Case cases[] = {
        {PackageKitStandIn::Answer::Fail, DesktopUpdateService::InstallFailedText},
        {PackageKitStandIn::Answer::Refuse, DesktopUpdateService::InstallRefusedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        packageKit.reset();
        packageKit = std::make_unique<PackageKitStandIn>(TestBus(), c.Answer);
        auto service = Make();
        const auto run = Download(*service, Server().Package("size=5000"));
        EXPECT_FALSE(run.Result);
        EXPECT_EQ(run.States(),
                  (std::vector<S>{S::Downloading, S::Downloading, S::Completed, S::Failed}));
        EXPECT_EQ(run.Reports.back().ErrorMessage, std::string(c.Text));
        // The package service was asked once and not again after its answer; the package is
        // deleted all the same.
        EXPECT_EQ(packageKit->Installations().size(), 1u);
        EXPECT_TRUE(Installers().empty());
        EXPECT_TRUE(browser->Opened.empty());
        EXPECT_EQ(restarts, 0);
    }
}

// Without a package service (none on the bus, or no bus at all) the download address opens in
// the browser instead.
TEST_F(DesktopUpdateServiceTest, WithoutAPackageServiceTheBrowserOpensTheDownload) {
    packageKit.reset();
    // The first bus works but has no package service on it; the second address cannot be connected
    // to at all. Both must end in the same way.
    for (const std::string& bus : {TestBus(), std::string("unix:path=/nonexistent/velmora-bus")}) {
        SCOPED_TRACE(bus);
        browser->Opened.clear();
        // Make reads this address, so it is set before the service is built.
        installerBus = bus;
        auto service = Make();
        const std::string address = Server().Package("size=5000");
        const auto run = Download(*service, address);
        // Handing the address to the browser counts as success. The first Completed ends the
        // download, the second follows the opening of the browser.
        EXPECT_TRUE(run.Result);
        EXPECT_EQ(run.States(), (std::vector<S>{S::Downloading, S::Downloading, S::Completed,
                                                S::OpeningBrowser, S::Completed}));
        // The browser gets the address as the caller gave it, query included, and not the path of
        // the downloaded file.
        EXPECT_EQ(browser->Opened, std::vector<std::string>{address});
        EXPECT_TRUE(Installers().empty());
        EXPECT_EQ(restarts, 0);
    }
    EXPECT_NE(console.str().find("package service is not available"), std::string::npos);
}

// A package larger than allowed is refused when its length is announced (no file is made) and
// stopped when more arrives than allowed; the partial file goes. The download failed, so the
// browser is offered, as for any failed download.
TEST_F(DesktopUpdateServiceTest, APackageAboveItsLimitStopsTheDownloadAndLeavesNothing) {
    // The first query announces 200000 bytes, twice the limit. The second gives no length, so the
    // bytes have to be counted: six pieces of 16384 make 98304 and still fit, the seventh would
    // make 114688.
    for (const std::string query : {"size=200000", "size=200000&unknownLength=1&chunk=16384"}) {
        SCOPED_TRACE(query);
        browser->Opened.clear();
        auto service = Make("1.0.0", 100000);
        const auto run = Download(*service, Server().Package(query));
        const auto states = run.States();
        // The last state is Completed because the browser was opened, not because the package
        // arrived.
        EXPECT_EQ(states.back(), S::Completed);
        EXPECT_EQ(std::count(states.begin(), states.end(), S::OpeningBrowser), 1);
        // The check against the limit comes before the report, so the piece that would exceed it
        // is never reported.
        for (const auto& report : run.Reports) EXPECT_LE(report.BytesDownloaded, 100000);
        EXPECT_TRUE(Installers().empty());
        EXPECT_TRUE(packageKit->Installations().empty());
        EXPECT_EQ(browser->Opened.size(), 1u);
    }
}

TEST_F(DesktopUpdateServiceTest, StalePackagesAreClearedAtStart) {
    const auto updates = folder / "cache/velmora/updates";
    // Only this file has both the name pattern of a downloaded package and a plain file behind it.
    // The text file beside it does not match and must stay.
    WriteFile(updates / "velmora-update-20240101-101010.deb", "partial");
    WriteFile(updates / "notes.txt", "kept");
    WriteFile(folder / "elsewhere.deb", "kept");
    // A link with a matching name that points outside the folder. Clearing must not follow it to
    // the file it names.
    std::filesystem::create_symlink(folder / "elsewhere.deb",
                                    updates / "velmora-update-20240101-111111.deb");
    DesktopUpdateService::ClearStaleInstallers(updates);
    EXPECT_FALSE(std::filesystem::exists(updates / "velmora-update-20240101-101010.deb"));
    EXPECT_TRUE(std::filesystem::exists(updates / "notes.txt"));
    EXPECT_EQ(ReadFile(folder / "elsewhere.deb"), "kept");
}

TEST_F(DesktopUpdateServiceTest, FailedDownloadsFallBackToTheBrowser) {
    struct Case {
        std::string Address;
        bool Opens;
    };
    // In none of these cases does a byte of a package arrive, so a single Downloading is reported
    // before the browser is tried.
    const Case cases[] = {
        // A missing package: no installer file is made, the address opens in the browser.
        {Server().Base() + "downloads/missing/velmora.deb", true},
        {Server().Base() + "nowhere/velmora.deb", true},
        // Not https (and not the dev server's loopback): neither downloaded nor opened.
        {"http://example.com/velmora.deb", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        browser->Opened.clear();
        auto service = Make();
        const auto run = Download(*service, c.Address);
        EXPECT_EQ(run.Result, c.Opens) << c.Address;
        // OpeningBrowser is reported in both outcomes. It says that the browser is being tried,
        // and the state after it tells whether the address was allowed.
        const auto last = c.Opens ? S::Completed : S::Failed;
        EXPECT_EQ(run.States(), (std::vector<S>{S::Downloading, S::OpeningBrowser, last}))
            << c.Address;
        EXPECT_EQ(browser->Opened.size(), c.Opens ? 1u : 0u) << c.Address;
        if (!c.Opens) {
            EXPECT_EQ(run.Reports.back().ErrorMessage,
                      std::string(DesktopUpdateService::FallbackFailedText));
        }
    }
    EXPECT_TRUE(Installers().empty());
}

TEST_F(DesktopUpdateServiceTest, ThePreferencesKeepTheSwitchAndTheDismissedVersion) {
    auto service = Make();
    // With nothing stored yet, the check is switched on.
    EXPECT_TRUE(ui.RunUntilComplete(service->IsUpdateCheckEnabled()));
    ui.RunUntilComplete(service->SetUpdateCheckEnabled(false));
    // A second service over the same preferences sees the change, so the switch is not held in the
    // service object.
    EXPECT_FALSE(ui.RunUntilComplete(Make()->IsUpdateCheckEnabled()));
    EXPECT_EQ(ui.RunUntilComplete(service->GetDismissedVersion()), std::nullopt);
    ui.RunUntilComplete(service->SetDismissedVersion("9.9.0"));
    EXPECT_EQ(ui.RunUntilComplete(service->GetDismissedVersion()), "9.9.0");
    // An empty version removes the stored one; it reads back as nothing and not as an empty text.
    ui.RunUntilComplete(service->SetDismissedVersion(""));
    EXPECT_EQ(ui.RunUntilComplete(service->GetDismissedVersion()), std::nullopt);
    // No package has been downloaded in this test, so there is nothing to install and the answer
    // is false.
    EXPECT_FALSE(ui.RunUntilComplete(service->InstallUpdateAsync()));
    EXPECT_TRUE(service->SupportsInAppDownload());
}

TEST_F(DesktopUpdateServiceTest, TheBrowserDownloadOpensOnlyAllowedAddresses) {
    auto service = Make();
    EXPECT_TRUE(ui.RunUntilComplete(service->DownloadUpdateAsync("https://example.com/v.deb")));
    // Other schemes are refused, and so is an https address that carries a user name and password.
    EXPECT_FALSE(ui.RunUntilComplete(service->DownloadUpdateAsync("javascript:alert(1)")));
    EXPECT_FALSE(ui.RunUntilComplete(service->DownloadUpdateAsync("https://u:p@example.com/")));
    // Lets queued launches finish first, so that a refused address opened late would still show up
    // in the list.
    ui.RunUntilIdle();
    EXPECT_EQ(browser->Opened, std::vector<std::string>{"https://example.com/v.deb"});
}

TEST(DesktopUpdateServiceAddressTest, TheSignatureSitsBesideThePackage) {
    EXPECT_EQ(DesktopUpdateService::SignatureAddress("https://h/p/v.deb"), "https://h/p/v.deb.sig");
    EXPECT_EQ(DesktopUpdateService::SignatureAddress("https://h/v.deb?t=1#f"),
              "https://h/v.deb.sig?t=1#f");
    EXPECT_EQ(DesktopUpdateService::SignatureAddress("https://h?t=1"), "https://h/.sig?t=1");
    EXPECT_EQ(DesktopUpdateService::SignatureAddress("https://h:8443"), "https://h:8443/.sig");
    EXPECT_TRUE(DesktopUpdateService::IsAllowedAddress("https://h/v.deb", false));
    EXPECT_FALSE(DesktopUpdateService::IsAllowedAddress("http://127.0.0.1/v.deb", false));
    EXPECT_TRUE(DesktopUpdateService::IsAllowedAddress("http://127.0.0.1:5/v.deb", true));
    EXPECT_FALSE(DesktopUpdateService::IsAllowedAddress("http://10.0.0.1/v.deb", true));
}

}  // namespace
}  // namespace Velmora::Host
