/*
 * Drives the update banner, the settings card and their text helpers against a scripted update
 * service, with a test renderer supplying clicks and the clock. The fixture puts that service into
 * the container; a test sets its answers and flags, renders a component, acts on it, and then
 * reads both the rendered elements and what the service recorded. A download stays open until the
 * test reports progress and settles its task, so each stage can be looked at. Answers must be set
 * before the banner is rendered, because rendering it already runs the first check.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "components/localization/StringResourceCatalog.h"
#include "components/testing/TestRenderer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/logging/LoggerFactory.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "ui/shell/ScriptedAppStorage.h"
#include "ui/shell/UiShellServices.h"
#include "ui/shell/components/UpdateNotification.h"
#include "ui/shell/components/UpdateSettings.h"
#include "ui/shell/components/UpdateTexts.h"

namespace Velmora::UI::Shared {
namespace {

using Components::UpdateNotification;
using Components::UpdateSettings;
using Components::UpdateTexts;
using Velmora::Components::Testing::TestRenderer;
using Velmora::Shared::Services::DownloadProgress;
using Velmora::Shared::Services::DownloadState;
using Velmora::Shared::Services::UpdateCheckResult;
using namespace std::chrono_literals;

// An update service whose answers the test sets; it records what it was asked.
class ScriptedUpdateService : public Velmora::Shared::Services::IUpdateService {
public:
    bool SupportsInAppDownload() const override { return InApp; }
    // Serves the front answer and removes it only while another follows, so the last one repeats:
    // with two answers A and B, the checks get A, B, B and so on. Without answers the result is a
    // default one.
    Runtime::Task<UpdateCheckResult> CheckForUpdatesAsync() override {
        ++Checks;
        UpdateCheckResult result;
        if (!Answers.empty()) {
            result = Answers.front();
            if (Answers.size() > 1) Answers.pop_front();
        }
        // Thrown from the call itself, not through the task, and after the counting, so a failed
        // check still counts in Checks and can use up an answer.
        if (ThrowOnCheck) throw std::runtime_error("check failed");
        return Runtime::Task<UpdateCheckResult>::FromResult(result);
    }
    Runtime::Task<bool> DownloadUpdateAsync(std::string url) override {
        BrowserDownloads.push_back(url);
        return Runtime::Task<bool>::FromResult(BrowserResult);
    }
    // Starts a download and leaves it pending. The receiver and the token are kept, a first
    // Downloading record is sent, and the returned task ends only when the test settles Finish.
    Runtime::Task<bool> DownloadUpdateWithProgressAsync(std::string url, ProgressReceiver progress,
                                                        Runtime::CancellationToken token) override {
        Downloads.push_back(url);
        Receiver = std::move(progress);
        Token = token;
        // A fresh record drops the amounts and the error text of an earlier download.
        Record = DownloadProgress{};
        Record.State = DownloadState::Downloading;
        // The receiver runs before the caller has the task, so a component must cope with progress
        // that arrives during its own call.
        Receiver(Record);
        // A completion source is settled once, so each download needs its own.
        Finish = Runtime::TaskCompletionSource<bool>();
        return Finish.Task();
    }
    Runtime::Task<bool> InstallUpdateAsync() override {
        return Runtime::Task<bool>::FromResult(false);
    }
    // Four parts, so a test can tell the full version from the shortened one.
    std::string GetCurrentVersion() override { return "1.2.3.45"; }
    Runtime::Task<> SetUpdateCheckEnabled(bool enabled) override {
        // Throws before the assignment, so the stored value keeps its old state; the test of the
        // card's switch relies on this.
        if (FailStoring) throw std::runtime_error("store failed");
        CheckEnabled = enabled;
        return Runtime::CompletedTask();
    }
    Runtime::Task<bool> IsUpdateCheckEnabled() override {
        return Runtime::Task<bool>::FromResult(CheckEnabled);
    }
    Runtime::Task<> SetDismissedVersion(std::string version) override {
        Dismissed = version;
        return Runtime::CompletedTask();
    }
    Runtime::Task<std::optional<std::string>> GetDismissedVersion() override {
        return Runtime::Task<std::optional<std::string>>::FromResult(Dismissed);
    }

    // Reports the shared record again after changing it.
    void Report(DownloadState state, std::int64_t bytes, std::optional<std::int64_t> total,
                int percent) {
        // The error text is no parameter: it stays whatever the test last put into Record. A
        // download must have started first, since that is what sets Receiver.
        Record.State = state;
        Record.BytesDownloaded = bytes;
        Record.TotalBytes = total;
        Record.PercentComplete = percent;
        Receiver(Record);
    }

    // The front is the next answer; the last one is never removed by a check.
    std::deque<UpdateCheckResult> Answers;
    bool InApp = true;
    bool ThrowOnCheck = false;
    bool BrowserResult = true;
    bool CheckEnabled = true;
    bool FailStoring = false;
    std::optional<std::string> Dismissed;
    int Checks = 0;
    std::vector<std::string> Downloads;
    std::vector<std::string> BrowserDownloads;
    ProgressReceiver Receiver;
    // Kept here so that a test can still ask about cancellation after the banner is gone.
    Runtime::CancellationToken Token;
    DownloadProgress Record;
    Runtime::TaskCompletionSource<bool> Finish;
};

UpdateCheckResult Update(std::string version, bool mandatory = false) {
    UpdateCheckResult result;
    result.UpdateAvailable = true;
    result.LatestVersion = std::move(version);
    result.CurrentVersion = "1.2.3.45";
    result.DownloadUrl = "https://updates.example/velmora.deb";
    // The markup is there on purpose: it lets tests see whether notes are shown as text or turned
    // into elements.
    result.ReleaseNotes = "<b>Faster</b> answers";
    result.IsMandatory = mandatory;
    return result;
}

class UpdateComponentsTest : public ::testing::Test {
protected:
    // The member initializers run before this body, so updates already holds the service that is
    // registered here.
    UpdateComponentsTest() {
        Runtime::ServiceCollection services;
        services.AddSingleton<Velmora::Shared::Services::IAppStorage>(
            std::make_shared<Testing::ScriptedAppStorage>());
        UiShellServices::Add(services,
                             std::make_shared<Velmora::Components::StringResourceCatalog>());
        services.AddSingleton<Runtime::ILoggerFactory>(std::make_shared<Runtime::LoggerFactory>());
        services.AddSingleton<Velmora::Shared::Services::IUpdateService>(updates);
        page = std::make_unique<TestRenderer>(services.BuildServiceProvider());
    }

    // The returned pointer lets a test take the banner off the page again, which tests that render
    // several in a row need.
    std::shared_ptr<UpdateNotification> Banner(bool enabled = true) {
        return page->Render<UpdateNotification>(
            [enabled](UpdateNotification& banner) { banner.Enabled = enabled; });
    }
    bool Shown() { return page->TryFind(".update-banner") != nullptr; }
    std::string Text(std::string_view selector) { return page->Find(selector).TextContent(); }

    // Shared with the container, so the test changes and reads the same object that the components
    // use.
    std::shared_ptr<ScriptedUpdateService> updates = std::make_shared<ScriptedUpdateService>();
    // Declared after updates and therefore destroyed before it.
    std::unique_ptr<TestRenderer> page;
};

TEST_F(UpdateComponentsTest, WithoutEnabledOrForceShowNothingIsCheckedOrShown) {
    updates->Answers = {Update("2.0.0")};
    Banner(false);
    // Five hours is longer than the four-hour check interval, so a timer started in spite of the
    // switch would show up as a check.
    page->AdvanceTime(5h);
    EXPECT_EQ(updates->Checks, 0);
    EXPECT_FALSE(Shown());
    // The end marker is rendered even without a banner, which shows that the component did render
    // and chose to show nothing.
    EXPECT_NE(page->TryFind(".update-banner-end"), nullptr);
}

TEST_F(UpdateComponentsTest, ForceShowShowsTheSampleUpdateWithoutChecks) {
    page->Render<UpdateNotification>([](UpdateNotification& banner) {
        banner.ForceShow = true;
        banner.ForceMandatory = true;
    });
    // Nine hours would cover two check intervals.
    page->AdvanceTime(9h);
    EXPECT_EQ(updates->Checks, 0);
    EXPECT_NE(page->TryFind(".update-banner--mandatory"), nullptr);
    EXPECT_EQ(Text(".update-banner__version"), "New version: 9.9.9");
    EXPECT_EQ(Text(".update-banner__installed"), "Installed version: 1.2.3");
    // A mandatory update offers no way to put it off.
    EXPECT_EQ(page->TryFind(".update-banner__later"), nullptr);
}

TEST_F(UpdateComponentsTest, DismissedOptionalVersionsAndTheSwitchHideOnlyOptionalUpdates) {
    struct Case {
        bool Mandatory;
        std::optional<std::string> Dismissed;
        bool CheckEnabled;
        bool Shown;
    };
    // Only an exact match of the dismissed version hides an optional update: with 2.0.0 on offer,
    // a dismissed 2.0.0 hides it and a dismissed 1.9.0 does not. The switch hides it too. In the
    // last two rows the update is mandatory, and neither the dismissal nor the switch has an
    // effect.
    const Case cases[] = {
        {false, std::nullopt, true, true}, {false, "2.0.0", true, false},
        {false, "1.9.0", true, true},      {false, std::nullopt, false, false},
        {true, "2.0.0", true, true},       {true, std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        updates->Answers = {Update("2.0.0", c.Mandatory)};
        updates->Dismissed = c.Dismissed;
        updates->CheckEnabled = c.CheckEnabled;
        auto banner = Banner();
        EXPECT_EQ(Shown(), c.Shown) << c.Mandatory << c.Dismissed.value_or("-") << c.CheckEnabled;
        // Without the removal, Shown() in the next case could find this case's banner.
        page->Remove(*banner);
    }
}

TEST_F(UpdateComponentsTest, ReleaseNotesAreTextAndVersionsAreShortened) {
    updates->Answers = {Update("2.5.1.340")};
    Banner();
    EXPECT_EQ(Text(".update-banner__version"), "Version 2.5.1 is available");
    EXPECT_EQ(Text(".update-banner__notes"), "<b>Faster</b> answers");
    // No b element below the notes means that the markup was inserted as text and not parsed.
    EXPECT_TRUE(page->FindAll(".update-banner__notes b").empty());
}

TEST_F(UpdateComponentsTest, ChecksRunEveryFourHoursAndRemindLaterWaitsADay) {
    updates->Answers = {Update("2.0.0")};
    Banner();
    // The first check belongs to rendering; the interval counts from there.
    EXPECT_EQ(updates->Checks, 1);
    // One minute short of the interval and then exactly on it, which pins the boundary to four
    // hours.
    page->AdvanceTime(4h - 1min);
    EXPECT_EQ(updates->Checks, 1);
    page->AdvanceTime(1min);
    EXPECT_EQ(updates->Checks, 2);

    page->Click(page->Find(".update-banner__later"));
    EXPECT_FALSE(Shown());
    // The reminder replaces the regular rhythm: had the four-hour checks gone on, five more would
    // have run by now.
    page->AdvanceTime(24h - 1min);
    EXPECT_EQ(updates->Checks, 2);
    page->AdvanceTime(1min);
    EXPECT_EQ(updates->Checks, 3);
    EXPECT_TRUE(Shown());
    // After the reminder's check the four-hour rhythm is back.
    page->AdvanceTime(4h);
    EXPECT_EQ(updates->Checks, 4);
}

TEST_F(UpdateComponentsTest, ALaterCheckWithoutAnUpdateKeepsTheShownBanner) {
    UpdateCheckResult failed;  // what the service answers when the check failed
    failed.CurrentVersion = "1.2.3.45";
    // Rendering takes the first answer; the check after four hours gets the second, which then
    // stays for later ones.
    updates->Answers = {Update("2.0.0"), failed};
    Banner();
    page->AdvanceTime(4h);
    EXPECT_EQ(updates->Checks, 2);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Text(".update-banner__version"), "Version 2.0.0 is available");

    // The other way to fail: an exception instead of an answer without an update. The banner has
    // to survive both.
    updates->ThrowOnCheck = true;
    page->AdvanceTime(4h);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Text(".update-banner__version"), "Version 2.0.0 is available");
}

TEST_F(UpdateComponentsTest, DismissRemembersTheVersion) {
    updates->Answers = {Update("2.0.0")};
    Banner();
    // Closing stores the version, unlike the "later" button, which only waits.
    page->Click(page->Find(".update-banner__close"));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(updates->Dismissed, "2.0.0");
}

TEST_F(UpdateComponentsTest, TheDownloadShowsProgressAndCancelLeavesNoError) {
    updates->Answers = {Update("2.0.0", true)};
    Banner();
    page->Click(page->Find(".update-banner__install"));
    // Report needs the receiver that a started download leaves behind, so the test stops here if
    // there is none.
    ASSERT_EQ(updates->Downloads.size(), 1u);
    EXPECT_TRUE(page->Find(".update-banner__install").HasAttribute("disabled"));
    // 512 KB of 2 MB is a quarter, but the percentage is passed on its own, as the service reports
    // it, and does not follow from the amounts.
    updates->Report(DownloadState::Downloading, 512 * 1024, 2 * 1024 * 1024, 25);
    // The report comes from outside a renderer event, so pending work has to run before the
    // elements are read.
    page->RunUntilIdle();
    EXPECT_EQ(page->Find(".update-banner__fill").GetAttribute("style"), "width: 25%");
    EXPECT_EQ(Text(".update-banner__amount"), "512 KB / 2 MB");
    EXPECT_EQ(Text(".update-banner__install"), "Downloading…");

    // 3000 / 1024 is about 2.93, shown as 2.9 KB. Without a total the text names only the amount
    // so far.
    updates->Report(DownloadState::Downloading, 3000, std::nullopt, 0);
    page->RunUntilIdle();
    EXPECT_EQ(Text(".update-banner__amount"), "2.9 KB downloaded");

    page->Click(page->Find(".update-banner__cancel"));
    // The click only requests cancellation. The service then answers as below, with a Cancelled
    // record and a false result, and that false must not be taken for a failed download.
    EXPECT_TRUE(updates->Token.IsCancellationRequested());
    updates->Report(DownloadState::Cancelled, 3000, std::nullopt, 0);
    updates->Finish.TrySetResult(false);
    page->RunUntilIdle();
    EXPECT_EQ(page->TryFind(".update-banner__error"), nullptr);
    EXPECT_EQ(page->TryFind(".update-banner__progress"), nullptr);
    // The button is free again, so the download can be started anew.
    EXPECT_FALSE(page->Find(".update-banner__install").HasAttribute("disabled"));
}

TEST_F(UpdateComponentsTest, FailedDownloadsShowTheirError) {
    struct Case {
        std::vector<DownloadState> States;
        std::optional<std::string> Error;
        bool Result;
        std::optional<std::string> Shown;
    };
    const Case cases[] = {
        // Fell back to the browser: no error.
        {{DownloadState::OpeningBrowser, DownloadState::Completed},
         std::nullopt,
         true,
         std::nullopt},
        // The fallback failed too: the service's text.
        {{DownloadState::OpeningBrowser, DownloadState::Failed},
         "Could not open.",
         false,
         "Could not open."},
        // False without a text: the localized one.
        {{DownloadState::Failed}, std::nullopt, false, "The download failed."},
    };
    for (const auto& c : cases) {
        updates->Answers = {Update("2.0.0")};
        auto banner = Banner();
        page->Click(page->Find(".update-banner__install"));
        for (const auto state : c.States) {
            // Set before Report, which sends the record with whatever error text it holds.
            updates->Record.ErrorMessage = c.Error;
            updates->Report(state, 0, std::nullopt, 0);
        }
        // The states alone do not end the download; the result does, and the third case gets its
        // text from a false result without a message.
        updates->Finish.TrySetResult(c.Result);
        page->RunUntilIdle();
        const auto* error = page->TryFind(".update-banner__error-text");
        // A missing element becomes nullopt, so "no error shown" and a wrong text are compared in
        // the same way.
        EXPECT_EQ(error ? std::optional<std::string>(error->TextContent()) : std::nullopt, c.Shown);
        EXPECT_TRUE(Shown());
        page->Remove(*banner);
    }
}

TEST_F(UpdateComponentsTest, ADownloadOutlivingTheBannerReachesNobody) {
    updates->Answers = {Update("2.0.0")};
    auto banner = Banner();
    page->Click(page->Find(".update-banner__install"));
    page->Remove(*banner);
    // Drops the test's own reference as well, so that nothing in the test keeps the banner alive
    // when the report below arrives.
    banner.reset();
    updates->Report(DownloadState::Downloading, 10, 100, 10);
    updates->Finish.TrySetResult(false);
    page->RunUntilIdle();
    // Removing the banner does not cancel the download; its late progress and its result just have
    // to pass without an error.
    EXPECT_FALSE(updates->Token.IsCancellationRequested());
    EXPECT_TRUE(page->Errors().empty());
}

TEST_F(UpdateComponentsTest, WithoutInAppDownloadsTheBrowserOpensTheAddress) {
    // Makes the banner use DownloadUpdateAsync, which records the address in BrowserDownloads.
    updates->InApp = false;
    updates->Answers = {Update("2.0.0")};
    Banner();
    page->Click(page->Find(".update-banner__install"));
    EXPECT_EQ(updates->BrowserDownloads,
              std::vector<std::string>{"https://updates.example/velmora.deb"});
    // The banner closes here because the service answered that the browser took the address.
    EXPECT_FALSE(Shown());
}

TEST(UpdateTextsTest, VersionsAndByteAmounts) {
    EXPECT_EQ(UpdateTexts::FormatVersion("2.5.1.340"), "2.5.1");
    EXPECT_EQ(UpdateTexts::FormatVersion("2.5"), "2.5");
    // An empty part counts as a part: "1..2" has three and stays whole, while "1..2.3" has four
    // and loses the last.
    EXPECT_EQ(UpdateTexts::FormatVersion("1..2"), "1..2");
    EXPECT_EQ(UpdateTexts::FormatVersion("1..2.3"), "1..2");
    EXPECT_EQ(UpdateTexts::FormatVersion(""), std::string(UpdateTexts::VersionPlaceholder));
    EXPECT_EQ(UpdateTexts::FormatBytes(1023), "1023 B");
    // 1024 is the first value in the next unit, and a whole number is written without ".0".
    EXPECT_EQ(UpdateTexts::FormatBytes(1024), "1 KB");
    EXPECT_EQ(UpdateTexts::FormatBytes(1536 * 1024), "1.5 MB");
    // GB is the largest unit: 5 * 1024 GB stay 5120 GB.
    EXPECT_EQ(UpdateTexts::FormatBytes(5LL * 1024 * 1024 * 1024 * 1024), "5120 GB");
}

// The C library's numbers in a locale that writes a decimal comma, as GTK's start-up leaves them
// on a German desktop. The locale is compiled into a folder of the test's own (LOCPATH) from the
// machine's locale sources, so no installed locale is needed.
class CommaLocale {
public:
    // Builds the locale, points LOCPATH at it and only then calls setlocale, which looks the
    // locale up there. Failures are not raised here: active_ stays false and the test reports it.
    CommaLocale() {
        // The process id keeps test runs that overlap from sharing a folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                    (folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        (void)std::system(command.c_str());
        ::setenv("LOCPATH", folder_.c_str(), 1);
        // Only the number category changes; setlocale answers null when the locale cannot be
        // loaded.
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    // The locale belongs to the process, so without the way back to "C" later tests would write
    // decimal commas too.
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        ::unsetenv("LOCPATH");
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Asks for the comma itself, since a locale that loads but writes a point would prove nothing.
    bool Active() const { return active_ && std::string(std::localeconv()->decimal_point) == ","; }

private:
    std::filesystem::path folder_;
    bool active_ = false;
};

TEST(UpdateTextsTest, ByteAmountsAreTheSameInACommaLocale) {
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "no comma locale could be made (package locales missing?)";
    // The one amount here with a decimal, where the locale would otherwise give "1,5 MB".
    EXPECT_EQ(UpdateTexts::FormatBytes(1536 * 1024), "1.5 MB");
    EXPECT_EQ(UpdateTexts::FormatBytes(5LL * 1024 * 1024), "5 MB");
    EXPECT_EQ(UpdateTexts::FormatBytes(1023), "1023 B");
}

TEST_F(UpdateComponentsTest, TheCardShowsTheFullVersionAndChecksOnDemand) {
    // Switched off and dismissed: the banner would hide this optional update, but the card shows
    // it when asked.
    updates->CheckEnabled = false;
    updates->Dismissed = "2.5.1.340";
    updates->Answers = {Update("2.5.1.340")};
    page->Render<UpdateSettings>();
    // Rendering the card does not check; only its button does.
    EXPECT_EQ(updates->Checks, 0);
    EXPECT_NE(Text(".update-settings__version").find("1.2.3.45"), std::string::npos);
    EXPECT_FALSE(page->Find(".update-settings__auto").Checked());

    page->Click(page->Find(".update-settings__check"));
    // All four parts, where the banner would shorten this to 2.5.1.
    EXPECT_EQ(Text(".update-settings__latest"), "Version 2.5.1.340");
    EXPECT_EQ(Text(".update-settings__notes"), "<b>Faster</b> answers");
    page->Click(page->Find(".update-settings__download"));
    EXPECT_EQ(updates->BrowserDownloads,
              std::vector<std::string>{"https://updates.example/velmora.deb"});
    // The card goes to the browser even though InApp is true, so no download with progress starts.
    EXPECT_TRUE(updates->Downloads.empty());

    // A default result stands for "no update" and has to replace the version found before.
    updates->Answers = {UpdateCheckResult{}};
    page->Click(page->Find(".update-settings__check"));
    EXPECT_EQ(page->TryFind(".update-settings__latest"), nullptr);
    EXPECT_NE(page->TryFind(".update-settings__result--current"), nullptr);

    updates->ThrowOnCheck = true;
    page->Click(page->Find(".update-settings__check"));
    // A check that throws leaves the earlier result in place and frees the button again.
    EXPECT_NE(page->TryFind(".update-settings__result--current"), nullptr);
    EXPECT_FALSE(page->Find(".update-settings__check").HasAttribute("disabled"));
}

TEST_F(UpdateComponentsTest, TheCardsSwitchReturnsWhenStoringFails) {
    page->Render<UpdateSettings>();
    EXPECT_TRUE(page->Find(".update-settings__auto").Checked());
    // This change is stored, so false is the value that the failing one must fall back to.
    page->Change(page->Find(".update-settings__auto"), false);
    EXPECT_FALSE(updates->CheckEnabled);
    updates->FailStoring = true;
    page->Change(page->Find(".update-settings__auto"), true);
    EXPECT_FALSE(updates->CheckEnabled);
    // The box was just checked by the user; it returns to the stored value once storing has
    // failed.
    EXPECT_FALSE(page->Find(".update-settings__auto").Checked());
}

TEST_F(UpdateComponentsTest, AnEmptyDownloadAddressDoesNothing) {
    auto update = Update("2.0.0");
    // The update itself stays available, so the card still offers its button, but a click must not
    // reach the service without an address.
    update.DownloadUrl.clear();
    update.ReleaseNotes.clear();
    updates->Answers = {update};
    page->Render<UpdateSettings>();
    page->Click(page->Find(".update-settings__check"));
    EXPECT_EQ(page->TryFind(".update-settings__notes"), nullptr);
    page->Click(page->Find(".update-settings__download"));
    EXPECT_TRUE(updates->BrowserDownloads.empty());
}

}  // namespace
}  // namespace Velmora::UI::Shared
