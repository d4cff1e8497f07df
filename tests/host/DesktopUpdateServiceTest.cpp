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
#include "devserver/DevServer.h"
#include "host/HostComposition.h"
#include "host/linux/InstallerOpener.h"
#include "host/linux/UpdateTrust.h"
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
using Testing::ReadFile;
using Testing::TempFolder;
using Testing::WriteFile;

// Records the addresses it was asked to open.
class RecordingUriLauncher : public Linux::IUriLauncher {
public:
    Runtime::Task<> LaunchAsync(std::string uri) override {
        Opened.push_back(std::move(uri));
        co_return;
    }
    std::vector<std::string> Opened;
};

// The dev server with its test controls, shared by the tests of this file.
class UpdateServer {
public:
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
    std::string Package(const std::string& query = "") const {
        return Base() + "downloads/velmora_9.9.0_amd64.deb" + (query.empty() ? "" : "?" + query);
    }

private:
    std::unique_ptr<DevServer::DevServer> server_;
    int port_ = 0;
};

UpdateServer& Server() {
    static UpdateServer server;
    return server;
}

class DesktopUpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake package opener: records its arguments, one per line.
        WriteFile(folder / "bin/xdg-open",
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                      (folder / "opener.log").string() + ".tmp\"\nmv \"" +
                      (folder / "opener.log").string() + ".tmp\" \"" +
                      (folder / "opener.log").string() + "\"\n");
        std::filesystem::permissions(folder / "bin/xdg-open", std::filesystem::perms::owner_all);
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", ((folder / "bin").string() + ":" + path_).c_str(), 1);

        Runtime::ServiceCollection services;
        Runtime::HttpClientFactoryOptions clients;
        const std::string base = Server().Base();
        clients.AddClient(std::string(HostComposition::PlainClientName))
            .ConfigureHttpClient(
                [base](Runtime::HttpClient& client) { client.SetBaseAddress(base); });
        Runtime::HttpClientFactory::AddTo(services, std::move(clients));
        provider = services.BuildServiceProvider();
        device->Detail.Platform = "Linux";
    }
    void TearDown() override { ::setenv("PATH", path_.c_str(), 1); }

    std::unique_ptr<DesktopUpdateService> Make(std::string version = "1.0.0") {
        DesktopUpdateService::Platform platform{
            .Preferences = preferences,
            .Browser = std::make_shared<Linux::BrowserLauncher>(browser),
            .LoopbackBrowser = browser,
            .OpenInstaller = &Linux::InstallerOpener::Open,
            .Quit = [this] { ++quits; },
            .TrustedKeys = {Linux::UpdateTrust::TestKey},
            .AllowLoopbackHttp = true,
            .InstallerFolder = folder / "cache/velmora/updates",
            .Console = &console,
            .UiDispatcher = &ui,
            .CurrentVersion = std::move(version),
            .SettleDelay = std::chrono::milliseconds(20)};
        return std::make_unique<DesktopUpdateService>(
            provider->GetRequiredService<Runtime::IHttpClientFactory>(),
            std::make_shared<Shared::Services::ApiUrlBuilder>(
                Shared::Models::Configuration::ApiConfiguration{}),
            device, std::move(platform));
    }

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

    Run Download(DesktopUpdateService& service, const std::string& address,
                 Runtime::CancellationToken token = {}) {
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

    std::vector<std::filesystem::path> Installers() const {
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::directory_iterator(folder / "cache/velmora/updates", ignored)) {
            files.push_back(entry.path());
        }
        return files;
    }

    std::string OpenerLog() {
        const auto log = folder / "opener.log";
        for (int i = 0; i < 500 && !std::filesystem::exists(log); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(log);
    }

    TempFolder folder;
    Runtime::RunLoopDispatcher ui;
    std::shared_ptr<Runtime::ServiceProvider> provider;
    std::shared_ptr<Shared::Testing::FakeDeviceInfoService> device =
        std::make_shared<Shared::Testing::FakeDeviceInfoService>();
    std::shared_ptr<Linux::PreferencesFile> preferences =
        std::make_shared<Linux::PreferencesFile>(folder / "config/preferences.json");
    std::shared_ptr<RecordingUriLauncher> browser = std::make_shared<RecordingUriLauncher>();
    std::ostringstream console;
    int quits = 0;
    std::string path_;
};

using S = DownloadState;

TEST_F(DesktopUpdateServiceTest, TheVersionCheckAsksWithEscapedValuesAndKeepsTheCurrentVersion) {
    auto service = Make("1.0.0 beta&x=1");
    const auto result = ui.RunUntilComplete(service->CheckForUpdatesAsync());
    EXPECT_TRUE(result.UpdateAvailable);
    EXPECT_EQ(result.LatestVersion, "9.9.0.412");
    // The server saw the whole version as one value: the escaping held.
    EXPECT_EQ(result.CurrentVersion, "1.0.0 beta&x=1");
    EXPECT_EQ(result.DownloadUrl.rfind(Server().Base() + "downloads/", 0), 0u);
    EXPECT_NE(result.ReleaseNotes.find("<b>Not bold</b>"), std::string::npos);
}

TEST_F(DesktopUpdateServiceTest, AFailedVersionCheckIsNoUpdateWithTheCurrentVersion) {
    device->Detail.Platform = "";  // a device without a platform name fails the check
    auto service = Make("2.0.0");
    const auto result = ui.RunUntilComplete(service->CheckForUpdatesAsync());
    EXPECT_FALSE(result.UpdateAvailable);
    EXPECT_EQ(result.CurrentVersion, "2.0.0");
    EXPECT_TRUE(result.LatestVersion.empty());
    EXPECT_TRUE(result.DownloadUrl.empty());
    EXPECT_NE(console.str().find("Checking for updates failed: "), std::string::npos);
}

TEST_F(DesktopUpdateServiceTest, AVerifiedPackageGoesToTheOpenerAsOneArgumentAndTheClientQuits) {
    auto service = Make();
    const auto run = Download(*service, Server().Package("size=1000"));
    EXPECT_TRUE(run.Result);
    // A body smaller than one chunk: the start, the first chunk, the end.
    ASSERT_EQ(run.States(), (std::vector<S>{S::Downloading, S::Downloading, S::Completed}));
    EXPECT_EQ(run.Reports[1].BytesDownloaded, 1000);
    EXPECT_EQ(run.Reports[1].PercentComplete, 100);
    EXPECT_EQ(run.Reports[2].PercentComplete, 100);
    EXPECT_EQ(run.Reports[2].BytesDownloaded, 1000);
    const auto installers = Installers();
    ASSERT_EQ(installers.size(), 1u);
    EXPECT_EQ(run.Reports[2].FilePath, installers[0].string());
    EXPECT_EQ(installers[0].extension(), ".deb");
    EXPECT_EQ(OpenerLog(), installers[0].string() + "\n");
    EXPECT_EQ(quits, 1);
    struct stat info {};
    ::stat(installers[0].c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::stat(installers[0].parent_path().c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(browser->Opened.empty());
}

TEST_F(DesktopUpdateServiceTest, ProgressIsReportedAtMostEveryHundredMilliseconds) {
    auto service = Make();
    // 40 pieces of 8 KiB, 15 ms apart: about 600 ms of body.
    const auto run = Download(*service, Server().Package("size=327680&chunk=8192&pace=15"));
    ASSERT_TRUE(run.Result);
    ASSERT_GE(run.Reports.size(), 4u);
    for (std::size_t i = 2; i + 1 < run.Reports.size(); ++i) {
        EXPECT_GE(run.Times[i] - run.Times[i - 1], std::chrono::milliseconds(100)) << i;
        EXPECT_GE(run.Reports[i].BytesDownloaded, run.Reports[i - 1].BytesDownloaded);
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
    for (std::size_t i = 0; i + 1 < run.Reports.size(); ++i) {
        EXPECT_EQ(run.Reports[i].PercentComplete, 0);
        EXPECT_FALSE(run.Reports[i].TotalBytes);
    }
    EXPECT_EQ(run.Reports.back().State, S::Completed);
    EXPECT_EQ(run.Reports.back().PercentComplete, 100);
    EXPECT_EQ(run.Reports.back().BytesDownloaded, 0);
}

TEST_F(DesktopUpdateServiceTest, CancellingKeepsThePartialFileAndOpensNothing) {
    auto service = Make();
    Runtime::CancellationTokenSource cancel;
    bool cancelled = false;
    Run run;
    run.Result = ui.RunUntilComplete(service->DownloadUpdateWithProgressAsync(
        Server().Package("size=400000&chunk=8192&pace=20"),
        [&](const DownloadProgress& progress) {
            run.Reports.push_back(progress);
            if (progress.BytesDownloaded > 0 && !cancelled) {
                cancelled = true;
                cancel.Cancel();
            }
        },
        cancel.Token()));
    EXPECT_FALSE(run.Result);
    EXPECT_EQ(run.States().back(), S::Cancelled);
    EXPECT_EQ(run.Reports.back().ErrorMessage, std::string(DesktopUpdateService::CancelledText));
    const auto installers = Installers();
    ASSERT_EQ(installers.size(), 1u);
    EXPECT_GT(std::filesystem::file_size(installers[0]), 0u);
    EXPECT_LT(std::filesystem::file_size(installers[0]), 400000u);
    EXPECT_FALSE(std::filesystem::exists(folder / "opener.log"));
    EXPECT_TRUE(browser->Opened.empty());
    EXPECT_EQ(quits, 0);
}

TEST_F(DesktopUpdateServiceTest, ATamperedPackageIsDeletedAndTheBrowserOpensInstead) {
    auto service = Make();
    const std::string address = Server().Package("size=5000&tamper=1");
    const auto run = Download(*service, address);
    EXPECT_TRUE(run.Result);
    EXPECT_EQ(run.States(), (std::vector<S>{S::Downloading, S::Downloading, S::Completed,
                                            S::OpeningBrowser, S::Completed}));
    EXPECT_TRUE(Installers().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "opener.log"));
    EXPECT_EQ(browser->Opened, std::vector<std::string>{address});
    EXPECT_EQ(quits, 0);
    EXPECT_NE(console.str().find("signature does not verify"), std::string::npos);
}

TEST_F(DesktopUpdateServiceTest, FailedDownloadsFallBackToTheBrowser) {
    struct Case {
        std::string Address;
        bool Opens;
    };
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
    EXPECT_TRUE(ui.RunUntilComplete(service->IsUpdateCheckEnabled()));
    ui.RunUntilComplete(service->SetUpdateCheckEnabled(false));
    EXPECT_FALSE(ui.RunUntilComplete(Make()->IsUpdateCheckEnabled()));
    EXPECT_EQ(ui.RunUntilComplete(service->GetDismissedVersion()), std::nullopt);
    ui.RunUntilComplete(service->SetDismissedVersion("9.9.0"));
    EXPECT_EQ(ui.RunUntilComplete(service->GetDismissedVersion()), "9.9.0");
    ui.RunUntilComplete(service->SetDismissedVersion(""));
    EXPECT_EQ(ui.RunUntilComplete(service->GetDismissedVersion()), std::nullopt);
    EXPECT_FALSE(ui.RunUntilComplete(service->InstallUpdateAsync()));
    EXPECT_TRUE(service->SupportsInAppDownload());
}

TEST_F(DesktopUpdateServiceTest, TheBrowserDownloadOpensOnlyAllowedAddresses) {
    auto service = Make();
    EXPECT_TRUE(ui.RunUntilComplete(service->DownloadUpdateAsync("https://example.com/v.deb")));
    EXPECT_FALSE(ui.RunUntilComplete(service->DownloadUpdateAsync("javascript:alert(1)")));
    EXPECT_FALSE(ui.RunUntilComplete(service->DownloadUpdateAsync("https://u:p@example.com/")));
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
