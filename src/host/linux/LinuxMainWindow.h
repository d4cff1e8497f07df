#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/linux/NativePage.h"
#include "runtime/tasks/Event.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Host::Linux {

struct MainWindowOptions {
    std::string Title = "Velmora";
    int Width = 1200;
    int Height = 800;
    // Colours of the navigation bar shown above pushed pages (CSS colours).
    std::string BarBackgroundColor = "#0D5384";
    std::string BarTextColor = "white";
};

// The client's one window: a stack of pages whose root holds the app's web view; native pages
// are pushed above it and popped back to it. Created by LinuxApplication; use on the UI thread.
class LinuxMainWindow {
public:
    ~LinuxMainWindow();
    LinuxMainWindow(const LinuxMainWindow&) = delete;
    LinuxMainWindow& operator=(const LinuxMainWindow&) = delete;

    void SetRootPage(std::shared_ptr<NativePage> page);
    void PushPage(std::shared_ptr<NativePage> page);
    // Removes the top page (not the root).
    Runtime::Task<> PopAsync();
    // Removes every page above the root.
    Runtime::Task<> PopToRootAsync();
    std::size_t PageCount() const { return pages_.size(); }
    NativePage* CurrentPage() const { return pages_.empty() ? nullptr : pages_.back().get(); }

    void SetTitle(const std::string& title);

    // Shows the window and brings it to the front with the keyboard focus.
    void Show();
    void Hide();
    bool IsVisible() const;
    void Close();

    Runtime::Event<> Closed;

private:
    friend class LinuxApplication;
    friend class NativeAccess;
    struct Impl;

    explicit LinuxMainWindow(void* application, const MainWindowOptions& options);
    void ShowTopPage(bool forward, std::vector<std::shared_ptr<NativePage>> removed);
    void UpdateBar();

    std::unique_ptr<Impl> impl_;
    std::vector<std::shared_ptr<NativePage>> pages_;
};

}  // namespace Velmora::Host::Linux
