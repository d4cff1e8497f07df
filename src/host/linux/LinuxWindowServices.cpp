/*
 * Passes page, dialog and window requests from shared code on to the application's main window,
 * which is looked up at each call because it may not exist yet.
 */
#include "host/linux/LinuxWindowServices.h"

#include <stdexcept>

#include "host/linux/LinuxApplication.h"
#include "host/linux/NativePage.h"

namespace Velmora::Host::Linux {

LinuxWindowServices::LinuxWindowServices(LinuxApplication& application)
    : application_(application) {}

// Throws instead of returning null, so callers need no check of their own but must wait until the
// window is created.
LinuxMainWindow& LinuxWindowServices::Window() const {
    LinuxMainWindow* window = application_.MainWindow();
    if (window == nullptr) throw std::logic_error("the main window has not been created yet");
    return *window;
}

void LinuxWindowServices::PushPage(std::shared_ptr<Shared::Services::INativePage> page) {
    // Only pages of this host's own type have a GTK widget to show; another kind, or null, is
    // refused before the window is touched.
    auto native = std::dynamic_pointer_cast<NativePage>(std::move(page));
    if (!native) throw std::invalid_argument("the page was not made by the Linux host");
    Window().PushPage(std::move(native));
}

Runtime::Task<> LinuxWindowServices::PopPageAsync() {
    return Window().PopAsync();
}

Runtime::Task<> LinuxWindowServices::PopToRootAsync() {
    return Window().PopToRootAsync();
}

std::size_t LinuxWindowServices::PageCount() const {
    LinuxMainWindow* window = application_.MainWindow();
    // Before the window exists the answer is 0 rather than an exception.
    return window == nullptr ? 0 : window->PageCount();
}

Shared::Services::INativeDialogs& LinuxWindowServices::Dialogs() {
    // Made on first use, since the window is needed for it.
    if (!dialogs_) dialogs_ = std::make_unique<GtkNativeDialogs>(Window());
    return *dialogs_;
}

void LinuxWindowServices::ShowWindow() {
    Window().Show();
}

void LinuxWindowServices::HideWindow() {
    Window().Hide();
}

bool LinuxWindowServices::IsWindowVisible() const {
    return Window().IsVisible();
}

void LinuxWindowServices::Quit() {
    application_.Quit();
}

}  // namespace Velmora::Host::Linux
