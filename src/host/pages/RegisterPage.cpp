#include "host/pages/RegisterPage.h"

namespace Velmora::Host::Pages {

RegisterPage::RegisterPage(const AccountWebsite& website, std::string title,
                          std::shared_ptr<Linux::BrowserLauncher> launcher,
                          std::shared_ptr<Shared::Services::IWindowServices> window)
    : AccountWebsitePage({.Title = std::move(title),
                          .StartAddress = website.AddressOf(AccountWebsite::RegisterPath),
                          .EndOfFlowAddress = website.EndOfFlowAddress(),
                          .SiteOrigin = website.Origin(),
                          .InCard = false,
                          .Launcher = std::move(launcher),
                          .Window = std::move(window)}) {}

}  // namespace Velmora::Host::Pages
