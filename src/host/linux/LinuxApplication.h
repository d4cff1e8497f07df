#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/linux/LinuxMainWindow.h"
#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Host::Linux {

class GLibDispatcher;

struct ApplicationOptions {
    std::string ApplicationId = "org.velmora.Client";
    // An automation run is its own instance, never handed over to a running client.
    bool Automation = false;
};

// The GTK application: one instance per user session (a second launch presents the running
// window and ends), one main window, the UI thread's dispatcher.
class LinuxApplication {
public:
    using StartHandler = std::function<void(LinuxApplication&)>;

    // Create on the thread that will run the UI (the process's main thread); it becomes that
    // thread's current dispatcher.
    explicit LinuxApplication(ApplicationOptions options);
    ~LinuxApplication();
    LinuxApplication(const LinuxApplication&) = delete;
    LinuxApplication& operator=(const LinuxApplication&) = delete;

    // Runs the main loop until the application quits; returns the exit status. `start` runs
    // once in the primary instance and creates the window. `programName` is argv[0].
    int Run(const std::string& programName, StartHandler start);

    // Only from `start` or later; one window per application.
    LinuxMainWindow& CreateMainWindow(const MainWindowOptions& options);
    LinuxMainWindow* MainWindow() const { return window_.get(); }

    void Quit();

    // A desktop notification (the session's notification service shows it, or nothing when it
    // has none); one with the same id replaces an earlier one. From `start` or later.
    void SendNotification(const std::string& id, const std::string& title, const std::string& body);

    Runtime::Dispatcher& UiDispatcher();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<LinuxMainWindow> window_;
};

}  // namespace Velmora::Host::Linux
