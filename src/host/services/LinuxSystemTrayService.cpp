/*
 * Keeps the autostart entry on the thread pool and the window and status icon on the UI thread.
 * Construction may start the first-run registration; Initialize then keeps the window and makes
 * the icon, whose actions come back to the show, hide and exit methods here. Those take a copy of
 * the kept window under the mutex and post the work through the dispatcher link. The hiding after
 * a start at login needs the icon, so it has to follow Initialize.
 */
#include "host/services/LinuxSystemTrayService.h"

#include <algorithm>

#include "runtime/tasks/ThreadPool.h"

namespace Velmora::Host::Services {

LinuxSystemTrayService::LinuxSystemTrayService(Options options)
    : options_(std::move(options)),
      uiLink_(options_.UiDispatcher != nullptr ? options_.UiDispatcher->Link() : nullptr),
      launchedAtStartup_(HasStartAtLoginMarker(options_.CommandLine)) {
    if (IsFirstRun(*options_.Preferences)) {
        // Goes to SetEntryEnabledAsync directly, so this registration raises no SettingChanged.
        firstRun_ = RegisterOnFirstRunAsync(options_.Preferences, SetEntryEnabledAsync(true));
    } else {
        firstRun_ = Runtime::CompletedTask();
    }
    Runtime::FireAndForget(firstRun_, "registering the client to start at login");
}

bool LinuxSystemTrayService::HasStartAtLoginMarker(const std::vector<std::string>& commandLine) {
    for (const auto& argument : commandLine) {
        // A match anywhere in the argument counts, so "--autostart=1" is a marker too.
        if (argument.find(StartedAtLoginMarker) != std::string::npos ||
            argument.find(AutostartMarker) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool LinuxSystemTrayService::IsFirstRun(Linux::PreferencesFile& preferences) {
    try {
        return !preferences.Get(std::string(FirstRunKey)).has_value();
    } catch (...) {
        return false;  // an unreadable store is no reason to register again
    }
}

void LinuxSystemTrayService::MarkFirstRunDone(Linux::PreferencesFile& preferences) {
    try {
        preferences.Set(std::string(FirstRunKey), "true");
    } catch (...) {
        // Without the key the next start registers again, which changes nothing.
    }
}

Runtime::Task<> LinuxSystemTrayService::RegisterOnFirstRunAsync(
    std::shared_ptr<Linux::PreferencesFile> preferences, Runtime::Task<bool> registration) {
    // The key is written only after the entry: a failed write leaves it absent, and the next start
    // tries again.
    const bool registered = co_await registration;
    if (registered) MarkFirstRunDone(*preferences);
}

bool LinuxSystemTrayService::IsStartWithWindowsEnabled() const {
    return options_.Entry.IsEnabled();
}

bool LinuxSystemTrayService::SetEntryEnabled(const Linux::AutostartEntry& entry,
                                             const std::string& name,
                                             const std::filesystem::path& program, bool enabled) {
    try {
        if (enabled) {
            entry.Write(name, program, {std::string(StartedAtLoginMarker)});
        } else {
            entry.Remove();
        }
        return true;
    } catch (...) {
        return false;
    }
}

Runtime::Task<bool> LinuxSystemTrayService::SetEntryEnabledAsync(bool enabled) {
    // The lambda captures copies and not the service, which may be gone before the pool runs it.
    return Runtime::ThreadPool::Shared().RunAsync(
        [entry = options_.Entry, name = options_.ApplicationName, program = options_.Program,
         enabled] { return SetEntryEnabled(entry, name, program, enabled); });
}

Runtime::Task<bool> LinuxSystemTrayService::SetStartWithWindowsAsync(bool enabled) {
    try {
        const bool changed = co_await SetEntryEnabledAsync(enabled);
        if (changed) settingChanged_.Raise(std::string(StartAtLoginSetting));
        co_return changed;
    } catch (...) {
        co_return false;
    }
}

void LinuxSystemTrayService::Initialize(std::shared_ptr<Shared::Services::IWindowServices> window) {
    {
        std::lock_guard lock(mutex_);
        // The first call decides, even one with a null window; later calls change nothing.
        if (initialized_) return;
        window_ = std::move(window);
        initialized_ = true;
        if (!window_) return;
    }
    // The lock is released by now: the icon's actions take the same non-recursive mutex through
    // KeptWindow and would deadlock if one ran while the icon is being made.
    if (!options_.MakeStatusIcon) return;
    // The icon lives as long as the service; its actions run on the UI thread.
    Linux::IStatusIcon::Actions actions{.Show = [this] { ShowWindow(); },
                                        .Hide = [this] { HideToTray(); },
                                        .Quit = [this] { ExitApplication(); },
                                        .IsWindowVisible =
                                            [this] {
                                                auto kept = KeptWindow();
                                                return kept && kept->IsWindowVisible();
                                            },
                                        .Text = options_.Text};
    try {
        statusIcon_ = options_.MakeStatusIcon(std::move(actions));
    } catch (...) {
        statusIcon_.reset();  // no icon: the window stays the way back
    }
}

bool LinuxSystemTrayService::IsStatusIconShown() const {
    return statusIcon_ && statusIcon_->IsShown();
}

void LinuxSystemTrayService::HideAtLoginOnceTheIconIsShown(std::chrono::milliseconds delay,
                                                           std::chrono::milliseconds patience) {
    if (!statusIcon_ || uiLink_ == nullptr) return;
    hideAtLoginDue_ = false;
    // From `delay` on, the window hides as soon as the icon is shown.
    iconShown_ = statusIcon_->ShownChanged().Subscribe([this] {
        if (hideAtLoginDue_ && IsStatusIconShown()) {
            hideAtLoginDue_ = false;
            HideToTray();
        }
    });
    // The delayed steps may come after the service is gone (the client quit meanwhile).
    std::weak_ptr<int> alive = lifetime_;
    uiLink_->PostAfter(delay, [this, alive] {
        if (alive.expired()) return;
        hideAtLoginDue_ = true;
        if (IsStatusIconShown()) {
            // Cleared before hiding, here and in the handler, so the window is hidden once and an
            // icon that reappears later does not hide a window the user has brought back.
            hideAtLoginDue_ = false;
            HideToTray();
        }
    });
    // The larger value keeps the wait from ending before the delay: 3 s with a patience of 1 s
    // ends at 3 s.
    uiLink_->PostAfter(std::max(delay, patience), [this, alive] {
        if (alive.expired()) return;
        hideAtLoginDue_ = false;
        iconShown_ = {};
    });
}

std::shared_ptr<Shared::Services::IWindowServices> LinuxSystemTrayService::KeptWindow() const {
    std::lock_guard lock(mutex_);
    // The returned copy keeps the window alive for its user even if Dispose drops the member
    // meanwhile.
    return window_;
}

void LinuxSystemTrayService::OnUiThread(std::function<void()> work) const {
    if (uiLink_ != nullptr) {
        uiLink_->Post(std::move(work));
    } else {
        work();
    }
}

void LinuxSystemTrayService::HideToTray() {
    auto window = KeptWindow();
    // The setting is read at the time of the call, and the hiding at login passes here too: with
    // minimizing to the tray off, the window stays.
    if (!window || !minimizeToTray_) return;
    OnUiThread([window] { window->HideWindow(); });
}

void LinuxSystemTrayService::ShowWindow() {
    auto window = KeptWindow();
    if (!window) return;
    OnUiThread([window] { window->ShowWindow(); });
}

void LinuxSystemTrayService::ExitApplication() {
    auto window = KeptWindow();
    if (!window) return;
    OnUiThread([window] { window->Quit(); });
}

void LinuxSystemTrayService::Dispose() {
    {
        std::lock_guard lock(mutex_);
        // From here on show, hide and exit find no window and do nothing; work already posted
        // holds its own copy. The initialized flag stays set, so a later Initialize keeps no new
        // window.
        window_.reset();
    }
    iconShown_ = {};
    hideAtLoginDue_ = false;
}

}  // namespace Velmora::Host::Services
