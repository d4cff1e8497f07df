#pragma once

#include <memory>
#include <string>

#include "host/pages/AccountWebsite.h"
#include "host/pages/AccountWebsitePage.h"

namespace Velmora::Host::Pages {

// Creating an account on the account website; the website fills the page.
class RegisterPage : public AccountWebsitePage {
public:
    RegisterPage(const AccountWebsite& website, std::string title,
                 std::shared_ptr<Linux::BrowserLauncher> launcher,
                 std::shared_ptr<Shared::Services::IWindowServices> window);
};

}  // namespace Velmora::Host::Pages
