#pragma once

#include <memory>
#include <ostream>
#include <string_view>

#include "host/linux/AppWebViewPage.h"
#include "ui/shell/services/DataTransferService.h"
#include "web/Names.h"

namespace Velmora::Host {

struct MainPageOptions {
    Linux::AppWebViewOptions View;
    // Where the page writes the failure of its state load.
    std::ostream* Console = nullptr;
};

// The root page of the window: the app's web view filling the page. When it appears it loads
// the persisted UI state into the container's DataTransferService.
class MainPage : public Linux::AppWebViewPage {
public:
    static constexpr std::string_view Title = Names::Application::Name;
    static constexpr std::string_view BackgroundColor = "#007CB2";
    static constexpr std::string_view StateLoadFailurePrefix = "Loading the UI state failed: ";

    MainPage(std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer,
             MainPageOptions options);

    void OnAppearing() override;

    // Hands an address to the router through DataTransferService.PendingDeepLinkUrl.
    void NavigateToUrl(const std::optional<std::string>& url);

private:
    Runtime::Task<> LoadStateAsync();

    std::shared_ptr<UI::Shared::Services::DataTransferService> dataTransfer_;
    std::ostream* console_;
};

}  // namespace Velmora::Host
