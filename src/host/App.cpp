/*
 * Builds the main window around a MainPage and can renew a stored session. The page is held by
 * both the App and the window, and Page() returns null until CreateWindow has run.
 */
#include "host/App.h"

#include "host/linux/LinuxApplication.h"
#include "host/linux/LinuxMainWindow.h"

namespace Velmora::Host {

App::App(std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer,
         std::shared_ptr<Shared::Services::AuthService> authService,
         const Runtime::ServiceProvider&)
    : dataTransfer_(std::move(dataTransfer)), authService_(std::move(authService)) {}

Linux::LinuxMainWindow& App::CreateWindow(Linux::LinuxApplication& application,
                                          MainPageOptions page) {
    mainPage_ = std::make_shared<MainPage>(dataTransfer_, std::move(page));
    Linux::MainWindowOptions window;
    window.Title = std::string(DisplayName);
    window.BarBackgroundColor = std::string(BarBackgroundColor);
    window.BarTextColor = std::string(BarTextColor);
    auto& created = application.CreateMainWindow(window);
    created.SetRootPage(mainPage_);
    return created;
}

// The coroutine uses members after each suspension, so the App must outlive the task. The steps
// run strictly in turn: the token is refreshed before the stored state is loaded, and saving comes
// last.
Runtime::Task<> App::LoadSessionInfo() {
    const bool signedIn = co_await authService_->IsAuthenticatedAsync();
    if (!signedIn) co_return;
    co_await authService_->RefreshTokenAsync(false);
    co_await dataTransfer_->LoadFromStorage();
    dataTransfer_->NotifyUnreadAnnouncementsChanged();
    co_await dataTransfer_->SaveToStorage();
}

}  // namespace Velmora::Host
