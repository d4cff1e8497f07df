/*
 * Opens the website's forgotten-username address as an AccountWebsitePage. It differs from the
 * password page only in its path; `true` is again `inCard`, which gives the card and its fade.
 */
#include "host/pages/ForgotUsernamePage.h"

namespace Velmora::Host::Pages {

ForgotUsernamePage::ForgotUsernamePage(const AccountWebsite& website, std::string title,
                                       std::shared_ptr<Linux::BrowserLauncher> launcher,
                                       std::shared_ptr<Shared::Services::IWindowServices> window)
    : AccountWebsitePage(OptionsFor(website, AccountWebsite::ForgotUsernamePath, std::move(title),
                                    true, std::move(launcher), std::move(window))) {}

}  // namespace Velmora::Host::Pages
