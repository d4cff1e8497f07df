/*
 * Turns the name of an account page into a new native page over the account website. Each call
 * looks up the page's title and passes on the website, the browser launcher and the window
 * services that the factory was given.
 */
#include "host/pages/AccountPageFactory.h"

#include "host/pages/ForgotPasswordPage.h"
#include "host/pages/ForgotUsernamePage.h"
#include "host/pages/RegisterPage.h"

namespace Velmora::Host::Pages {

using Shared::Services::AccountPage;

AccountPageFactory::AccountPageFactory(
    AccountWebsite website, std::shared_ptr<Linux::BrowserLauncher> launcher,
    std::shared_ptr<Shared::Services::IWindowServices> window,
    std::shared_ptr<Components::IStringLocalizer<UI::Shared::Localization::SharedResource>> texts)
    : website_(std::move(website)),
      launcher_(std::move(launcher)),
      window_(std::move(window)),
      texts_(std::move(texts)) {}

// The title is looked up at each call and not in the constructor, so a page gets the text the
// localizer gives at that moment.
std::shared_ptr<Shared::Services::INativePage> AccountPageFactory::Create(AccountPage page) {
    switch (page) {
        case AccountPage::ForgotPassword:
            return std::make_shared<ForgotPasswordPage>(
                website_, (*texts_)["AccountPages.ForgotPasswordTitle"], launcher_, window_);
        case AccountPage::ForgotUsername:
            return std::make_shared<ForgotUsernamePage>(
                website_, (*texts_)["AccountPages.ForgotUsernameTitle"], launcher_, window_);
        case AccountPage::Register:
            // The registration page carries the login page's registration link as its title.
            return std::make_shared<RegisterPage>(website_, (*texts_)["Login.Register"], launcher_,
                                                  window_);
    }
    // Reached only by a value outside the three cases, such as an enumerator added without a case
    // here; the caller gets an exception instead of a null page.
    throw std::invalid_argument("unknown account page");
}

}  // namespace Velmora::Host::Pages
