#pragma once

#include <memory>
#include <string>

#include "host/pages/AccountWebsite.h"
#include "host/pages/AccountWebsitePage.h"

namespace Velmora::Host::Pages {

// Recovering a forgotten user name on the account website.
class ForgotUsernamePage : public AccountWebsitePage {
public:
    ForgotUsernamePage(const AccountWebsite& website, std::string title,
                       std::shared_ptr<Linux::BrowserLauncher> launcher,
                       std::shared_ptr<Shared::Services::IWindowServices> window);
};

}  // namespace Velmora::Host::Pages
