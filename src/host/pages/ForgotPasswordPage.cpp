/*
 * Opens the website's forgotten-password address as an AccountWebsitePage, which supplies all the
 * behaviour; the `true` passed to OptionsFor is `inCard`, so the content starts transparent and
 * fades in.
 */
#include "host/pages/ForgotPasswordPage.h"

namespace Velmora::Host::Pages {

ForgotPasswordPage::ForgotPasswordPage(const AccountWebsite& website, std::string title,
                                       std::shared_ptr<Linux::BrowserLauncher> launcher,
                                       std::shared_ptr<Shared::Services::IWindowServices> window)
    : AccountWebsitePage(OptionsFor(website, AccountWebsite::ForgotPasswordPath, std::move(title),
                                    true, std::move(launcher), std::move(window))) {}

}  // namespace Velmora::Host::Pages
