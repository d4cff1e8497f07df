/*
 * Puts pages under test on top of fake host services whose answers the test sets and whose calls
 * it reads back. The fixture's constructor routes the fake server's requests through a map of
 * answers and registers the window, browser, device and update doubles with the service container.
 * A test signs in, sets its answers, renders a page and then inspects the window, link and device
 * objects that fixture and container share. No tray is registered here, so a test that wants one
 * adds it before it renders.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/services/IExternalLinkService.h"
#include "shared/services/ISystemTrayService.h"
#include "shared/services/IUpdateService.h"
#include "shared/services/IWindowServices.h"
#include "support/shared/FakeDeviceInfoService.h"
#include "ui/shell/ShellComponentRig.h"

namespace Velmora::Desktop::Components::Pages::Testing {

namespace SharedServices = Velmora::Shared::Services;
namespace SharedTesting = Velmora::Shared::Testing;

// The browser launcher: records the addresses; refuses all when told to.
struct RecordingExternalLinks : SharedServices::IExternalLinkService {
    std::vector<std::string> Opened;
    // Finishes at once, so a test can read the recorded address as soon as the page is idle again.
    Runtime::Task<> OpenUrlAsync(std::string url) override {
        Opened.push_back(url);
        return Runtime::CompletedTask();
    }
};

// Start at login as a flag the test reads; a change can be held until the test ends it.
struct FakeTray : SharedServices::ISystemTrayService {
    // Tests may preset this to play a system where the option is already on. Only a change that is
    // neither refused nor held writes it afterwards.
    bool StartEnabled = false;
    bool MinimizeEnabled = true;
    bool FailChange = false;
    // One source serves all held changes. Completing it ends the waiting call with that result but
    // leaves StartEnabled as it was, so a test can play a system that kept its old state.
    Runtime::TaskCompletionSource<bool> Pending;
    bool Holding = false;
    Runtime::Event<std::string> Changed;

    bool IsStartWithWindowsEnabled() const override { return StartEnabled; }
    bool IsMinimizeToTrayEnabled() const override { return MinimizeEnabled; }
    // Unlike an accepted start-at-login change, this one stores the value without raising Changed.
    void SetMinimizeToTrayEnabled(bool enabled) override { MinimizeEnabled = enabled; }
    bool WasLaunchedAtStartup() const override { return false; }
    // False by default, and then the settings page leaves out its hide-at-login row; a test that
    // needs the row sets this before rendering.
    bool StatusIcon = false;
    bool IsStatusIconShown() const override { return StatusIcon; }
    Runtime::Event<std::string>& SettingChanged() override { return Changed; }
    void Initialize(std::shared_ptr<SharedServices::IWindowServices>) override {}
    // FailChange is looked at before Holding, so a refusal is immediate even when both are set. On
    // acceptance the flag is written before Changed is raised, so a subscriber that reads the
    // state back sees the new value.
    Runtime::Task<bool> SetStartWithWindowsAsync(bool enabled) override {
        if (FailChange) return Runtime::Task<bool>::FromResult(false);
        if (Holding) return Pending.Task();
        StartEnabled = enabled;
        Changed.Raise("StartWithWindows");
        return Runtime::Task<bool>::FromResult(true);
    }
    void ShowWindow() override {}
    void HideToTray() override {}
    void ExitApplication() override {}
};

// The window's native dialogs: answers set by the test; every dialog recorded as text.
struct RecordingWindow : SharedServices::IWindowServices, SharedServices::INativeDialogs {
    bool AskAnswer = true;
    // Stays without a value unless a test sets it, which plays a member who closes the prompt
    // instead of answering.
    std::optional<std::string> PromptAnswer;
    // Entries are parts joined by a bar, the kind of dialog first. A message keeps its title, text
    // and button, as in "message|Delete account|...|OK", while questions and prompts keep their
    // title alone.
    std::vector<std::string> Shown;
    SharedServices::TextPromptOptions LastPrompt;

    Runtime::Task<> ShowMessageAsync(std::string title, std::string message,
                                     std::string button) override {
        Shown.push_back("message|" + title + "|" + message + "|" + button);
        return Runtime::CompletedTask();
    }
    Runtime::Task<bool> AskAsync(std::string title, std::string, std::string,
                                 std::string) override {
        Shown.push_back("ask|" + title);
        return Runtime::Task<bool>::FromResult(AskAnswer);
    }
    Runtime::Task<std::optional<std::string>> PromptAsync(
        SharedServices::TextPromptOptions options) override {
        Shown.push_back("prompt|" + options.Title);
        // The text entry above holds just the title, so the full options are kept here for checks
        // such as the length limit. A later prompt overwrites them.
        LastPrompt = options;
        return Runtime::Task<std::optional<std::string>>::FromResult(PromptAnswer);
    }
    void PushPage(std::shared_ptr<SharedServices::INativePage>) override {}
    Runtime::Task<> PopPageAsync() override { return Runtime::CompletedTask(); }
    Runtime::Task<> PopToRootAsync() override { return Runtime::CompletedTask(); }
    std::size_t PageCount() const override { return 1; }
    // The window is its own dialog provider, so dialogs opened through the registered window
    // service end up in the same Shown list.
    SharedServices::INativeDialogs& Dialogs() override { return *this; }
    void ShowWindow() override {}
    void HideWindow() override {}
    bool IsWindowVisible() const override { return true; }
    void Quit() override {}
};

// An update service that has nothing to offer.
struct QuietUpdates : SharedServices::IUpdateService {
    bool SupportsInAppDownload() const override { return false; }
    Runtime::Task<SharedServices::UpdateCheckResult> CheckForUpdatesAsync() override {
        return Runtime::Task<SharedServices::UpdateCheckResult>::FromResult({});
    }
    Runtime::Task<bool> DownloadUpdateAsync(std::string) override {
        return Runtime::Task<bool>::FromResult(false);
    }
    Runtime::Task<bool> DownloadUpdateWithProgressAsync(std::string, ProgressReceiver,
                                                        Runtime::CancellationToken) override {
        return Runtime::Task<bool>::FromResult(false);
    }
    Runtime::Task<bool> InstallUpdateAsync() override {
        return Runtime::Task<bool>::FromResult(false);
    }
    std::string GetCurrentVersion() override { return "2.1.5"; }
    Runtime::Task<> SetUpdateCheckEnabled(bool) override { return Runtime::CompletedTask(); }
    Runtime::Task<bool> IsUpdateCheckEnabled() override {
        return Runtime::Task<bool>::FromResult(true);
    }
    Runtime::Task<> SetDismissedVersion(std::string) override { return Runtime::CompletedTask(); }
    Runtime::Task<std::optional<std::string>> GetDismissedVersion() override {
        return Runtime::Task<std::optional<std::string>>::FromResult(std::nullopt);
    }
};

// The pages' services: the shell's rig (real AuthService over the fake server, real state hub
// and texts, recording script runtime) plus the host's window, browser, tray and update parts.
// Answers are set per path suffix; a path without an answer gets 404.
class PagesRig : public UI::Shared::Testing::ShellComponentRig {
protected:
    PagesRig() {
        // Four parts on purpose for tests of shortening: Settings::FormatVersion turns such a
        // value into "2.1.5".
        device->Detail.AppVersion = "2.1.5.7";
        // The lookup runs for each request, not once here, so a test can set or replace answers
        // after construction. The lambda reads the fixture's own map through this and must not be
        // called once the fixture is gone.
        auth.Server->SetResponder([this](const SharedTesting::SentRequest& request) {
            // The map is walked in ascending order of suffix and the first match answers. If
            // "auth/revoke" and "revoke" were both set, a request ending in "auth/revoke" would
            // get the former's answer.
            for (const auto& [suffix, answer] : answers) {
                // Cuts the query off, so "content/resources?x=1" still ends in
                // "content/resources". Without a question mark find gives npos and substr keeps
                // the whole address.
                const auto path = request.Uri.substr(0, request.Uri.find('?'));
                // The length test must come first: for a path shorter than the suffix the unsigned
                // subtraction below would wrap round, and compare would throw.
                if (path.size() >= suffix.size() &&
                    path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    return answer(request);
                }
            }
            return SharedTesting::FakeAnswer{404, ""};
        });
        services.AddSingleton<SharedServices::IWindowServices>(window);
        services.AddSingleton<SharedServices::IExternalLinkService>(links);
        services.AddSingleton<SharedServices::IDeviceInfoService>(device);
        services.AddSingleton<SharedServices::IUpdateService>(std::make_shared<QuietUpdates>());
    }

    // The member's session with these claims (JSON members without braces).
    void SignIn(std::string_view claims, std::string refreshToken = "refresh") {
        // Builds a new store instead of changing the old one, so a pointer to the earlier store no
        // longer follows the session. With an empty refresh token the sign-out sends no revoke
        // request, which the settings tests rely on.
        auth.Store = std::make_shared<SharedTesting::FakeTokenStorage>(
            SharedTesting::MakeToken(claims), std::move(refreshToken), "user-1");
    }
    void Answer(std::string suffix, int status, std::string body = "") {
        // Status and body are captured by value, so the same answer serves any number of requests.
        // A second call for the same suffix replaces the first.
        answers[std::move(suffix)] = [status, body](const SharedTesting::SentRequest&) {
            return SharedTesting::FakeAnswer{status, body};
        };
    }
    void Unreachable(std::string suffix) {
        // Shares the map with Answer, so the later call for a suffix wins and a test can switch a
        // path between offline and answering.
        answers[std::move(suffix)] = [](const SharedTesting::SentRequest&) {
            SharedTesting::FakeAnswer answer;
            answer.FailToConnect = true;
            return answer;
        };
    }
    // Relative to the app's base and with the query kept, for example "login" or
    // "view-resource?id=106".
    std::string Path() const { return navigation->ToBaseRelativePath(navigation->Uri()); }

    std::map<std::string,
             std::function<SharedTesting::FakeAnswer(const SharedTesting::SentRequest&)>>
        answers;
    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
    std::shared_ptr<RecordingExternalLinks> links = std::make_shared<RecordingExternalLinks>();
    std::shared_ptr<SharedTesting::FakeDeviceInfoService> device =
        std::make_shared<SharedTesting::FakeDeviceInfoService>();
};

}  // namespace Velmora::Desktop::Components::Pages::Testing
