#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/linux/AutostartEntry.h"
#include "host/linux/IStatusIcon.h"
#include "host/linux/PreferencesFile.h"
#include "runtime/di/IDisposable.h"
#include "runtime/tasks/Dispatcher.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/ISystemTrayService.h"

namespace Velmora::Host::Services {

// Start at login through the client's XDG autostart entry, whose command line carries the
// start-at-login marker, and hiding of the window through the window services. On the first run
// the client registers itself to start at login; once that worked it never does so on its own
// again, so a user who removed the entry keeps that choice.
//
// Once it keeps the window, the service puts up the client's status icon (show, hide, quit). A
// start at login hides the window only when a status-icon host shows that icon, so the member
// can always bring the window back; without one the window stays.
class LinuxSystemTrayService final : public Shared::Services::ISystemTrayService,
                                     public Runtime::IDisposable {
public:
    // The arguments of a start at login: the autostart entry passes the first one.
    static constexpr std::string_view StartedAtLoginMarker = "--started-at-login";
    static constexpr std::string_view AutostartMarker = "--autostart";
    // Preferences key of the first-run registration: present once it succeeded.
    static constexpr std::string_view FirstRunKey = "start_at_login_registered";
    // What SettingChanged carries.
    static constexpr std::string_view StartAtLoginSetting = "StartWithWindows";

    struct Options {
        std::shared_ptr<Linux::PreferencesFile> Preferences;
        Linux::AutostartEntry Entry;
        // The program the autostart entry runs (the running executable).
        std::filesystem::path Program;
        // The application's name in the entry.
        std::string ApplicationName;
        // The process's command line, the program path first.
        std::vector<std::string> CommandLine;
        // The UI thread's dispatcher; window work is posted to it (run at once when null).
        Runtime::Dispatcher* UiDispatcher = nullptr;
        // Makes the status icon, on the UI thread, when the window is kept; none when empty.
        std::function<std::shared_ptr<Linux::IStatusIcon>(Linux::IStatusIcon::Actions)>
            MakeStatusIcon;
        // The status icon's menu texts by key.
        std::function<std::string(std::string_view key)> Text;
    };

    explicit LinuxSystemTrayService(Options options);

    bool IsStartWithWindowsEnabled() const override;
    bool IsMinimizeToTrayEnabled() const override { return minimizeToTray_; }
    void SetMinimizeToTrayEnabled(bool enabled) override { minimizeToTray_ = enabled; }
    bool WasLaunchedAtStartup() const override { return launchedAtStartup_; }
    bool IsStatusIconShown() const override;
    Runtime::Event<std::string>& SettingChanged() override { return settingChanged_; }

    void Initialize(std::shared_ptr<Shared::Services::IWindowServices> window) override;
    Runtime::Task<bool> SetStartWithWindowsAsync(bool enabled) override;
    void ShowWindow() override;
    void HideToTray() override;
    void ExitApplication() override;

    void Dispose() override;

    // After a start at login: hides the window `delay` after now once the status icon is shown,
    // waiting until `patience` after now for a status-icon host to show it; the window stays
    // when none does. Call on the UI thread after Initialize.
    void HideAtLoginOnceTheIconIsShown(std::chrono::milliseconds delay,
                                       std::chrono::milliseconds patience);

    // Whether any argument (the program path included) holds a start-at-login marker.
    static bool HasStartAtLoginMarker(const std::vector<std::string>& commandLine);

    // Completes when the first-run registration started by the constructor has ended.
    Runtime::Task<> FirstRunRegistration() const { return firstRun_; }

private:
    // Holds what it needs by value: the client may quit (and the service go) while the entry is
    // being written on the thread pool.
    static Runtime::Task<> RegisterOnFirstRunAsync(
        std::shared_ptr<Linux::PreferencesFile> preferences, Runtime::Task<bool> registration);
    static bool IsFirstRun(Linux::PreferencesFile& preferences);
    static void MarkFirstRunDone(Linux::PreferencesFile& preferences);
    Runtime::Task<bool> SetEntryEnabledAsync(bool enabled);
    // Works on copies of the entry's values: it runs on the thread pool and may outlive the
    // service when the client quits meanwhile.
    static bool SetEntryEnabled(const Linux::AutostartEntry& entry, const std::string& name,
                                const std::filesystem::path& program, bool enabled);
    std::shared_ptr<Shared::Services::IWindowServices> KeptWindow() const;
    void OnUiThread(std::function<void()> work) const;

    Options options_;
    // Reaches the UI thread only while its dispatcher exists.
    std::shared_ptr<Runtime::DispatcherLink> uiLink_;
    const bool launchedAtStartup_;
    std::atomic<bool> minimizeToTray_ = true;
    Runtime::Event<std::string> settingChanged_;
    mutable std::mutex mutex_;
    std::shared_ptr<Shared::Services::IWindowServices> window_;
    bool initialized_ = false;
    // UI thread only.
    std::shared_ptr<Linux::IStatusIcon> statusIcon_;
    Runtime::EventSubscription iconShown_;
    bool hideAtLoginDue_ = false;
    // Expires with the service: delayed work checks it first.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    Runtime::Task<> firstRun_;
};

}  // namespace Velmora::Host::Services
