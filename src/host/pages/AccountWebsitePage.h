#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "host/linux/BrowserPage.h"
#include "host/pages/AccountWebsite.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/IWindowServices.h"

namespace Velmora::Host::Pages {

struct AccountWebsitePageOptions {
    std::string Title;
    std::string StartAddress;
    std::string EndOfFlowAddress;
    std::string SiteOrigin;
    // The recovery pages show the website in a card that fades in; registration fills the page.
    bool InCard = false;
    std::shared_ptr<Linux::BrowserLauncher> Launcher;
    // Pops the page stack back to the app's page at the end of the flow.
    std::shared_ptr<Shared::Services::IWindowServices> Window;
};

// A page of the account website above the app's page: a spinner over the view while a page
// loads (hidden at the latest 10 seconds after it was last shown), and back to the app's page
// once the website reaches the end-of-flow address.
class AccountWebsitePage : public Linux::BrowserPage {
public:
    static constexpr std::chrono::milliseconds SpinnerTimeout{10000};
    static constexpr std::chrono::milliseconds FadeInDuration{600};

    explicit AccountWebsitePage(AccountWebsitePageOptions options);

    // The options of the website's page at `path`.
    static AccountWebsitePageOptions OptionsFor(
        const AccountWebsite& website, std::string_view path, std::string title, bool inCard,
        std::shared_ptr<Linux::BrowserLauncher> launcher,
        std::shared_ptr<Shared::Services::IWindowServices> window);
    ~AccountWebsitePage() override;

    void OnAppearing() override;

private:
    static Linux::BrowserPageOptions ViewOptions(const AccountWebsitePageOptions& options);
    void ShowSpinnerWithTimeout();
    void OnNavigated(const std::string& reached);

    AccountWebsitePageOptions options_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Runtime::EventSubscription navigating_;
    Runtime::EventSubscription navigated_;
};

}  // namespace Velmora::Host::Pages
