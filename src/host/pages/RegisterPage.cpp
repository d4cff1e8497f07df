/*
 * Opens the website's registration address as an AccountWebsitePage. The `false` passed to
 * OptionsFor is `inCard`, so the content is visible from the start and OnAppearing fades nothing.
 */
#include "host/pages/RegisterPage.h"

namespace Velmora::Host::Pages {

RegisterPage::RegisterPage(const AccountWebsite& website, std::string title,
                           std::shared_ptr<Linux::BrowserLauncher> launcher,
                           std::shared_ptr<Shared::Services::IWindowServices> window)
    : AccountWebsitePage(OptionsFor(website, AccountWebsite::RegisterPath, std::move(title), false,
                                    std::move(launcher), std::move(window))) {}

}  // namespace Velmora::Host::Pages
