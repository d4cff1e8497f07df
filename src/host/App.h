#pragma once

#include <memory>
#include <ostream>
#include <string_view>

#include "host/MainPage.h"
#include "runtime/di/ServiceProvider.h"
#include "runtime/tasks/Task.h"
#include "shared/services/AuthService.h"
#include "ui/shell/services/DataTransferService.h"
#include "web/Names.h"

namespace Velmora::Host {

namespace Linux {
class LinuxApplication;
class LinuxMainWindow;
}  // namespace Linux

// The application object: its resources and the client's one window, whose root page is the
// MainPage with the web view. Built from the root container, so the DataTransferService and the
// AuthService it keeps are the container's own, not those of the web view's page.
class App {
public:
    // The application's display name: the window's title.
    static constexpr std::string_view DisplayName = Names::Application::Name;
    static constexpr std::string_view PrimaryColor = "#0D5384";
    static constexpr std::string_view AccentColor = "#FF6C0C";
    static constexpr std::string_view GradientStartColor = "#0D5384";
    static constexpr std::string_view GradientEndColor = "#007CB2";
    // The navigation bar above the account pages: its background and its text.
    static constexpr std::string_view BarBackgroundColor = "#0D5384";
    static constexpr std::string_view BarTextColor = "white";

    App(std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer,
        std::shared_ptr<Shared::Services::AuthService> authService,
        const Runtime::ServiceProvider& services);

    // Creates the window around a new MainPage; once per application.
    Linux::LinuxMainWindow& CreateWindow(Linux::LinuxApplication& application,
                                         MainPageOptions page);

    MainPage* Page() const { return mainPage_.get(); }

    // Renews a signed-in member's session on the application's own services: the access token
    // when it is missing or expired, then the persisted UI state is loaded, the unread state
    // announced again and the state saved. A signed-out member ends it at once; failures fault
    // the task. The client does not call it (the main layout does this work for the page).
    Runtime::Task<> LoadSessionInfo();

private:
    std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer_;
    std::shared_ptr<Shared::Services::AuthService> authService_;
    std::shared_ptr<MainPage> mainPage_;
};

}  // namespace Velmora::Host
