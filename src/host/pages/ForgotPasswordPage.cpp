#include "host/pages/ForgotPasswordPage.h"

namespace Velmora::Host::Pages {

ForgotPasswordPage::ForgotPasswordPage(const AccountWebsite& website, std::string title,
                                      std::shared_ptr<Linux::BrowserLauncher> launcher,
                                      std::shared_ptr<Shared::Services::IWindowServices> window)
    : AccountWebsitePage({.Title = std::move(title),
                          .StartAddress = website.AddressOf(AccountWebsite::ForgotPasswordPath),
                          .EndOfFlowAddress = website.EndOfFlowAddress(),
                          .SiteOrigin = website.Origin(),
                          .InCard = true,
                          .Launcher = std::move(launcher),
                          .Window = std::move(window)}) {}

}  // namespace Velmora::Host::Pages
