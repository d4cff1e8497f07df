/*
 * Declares the factory behind IAccountPageFactory: a caller names a page and gets it as an
 * INativePage, without knowing the page classes or what they are built from.
 */
#pragma once

#include <memory>

#include "components/localization/IStringLocalizer.h"
#include "host/linux/BrowserLauncher.h"
#include "host/pages/AccountWebsite.h"
#include "shared/services/IAccountPageFactory.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::Host::Pages {

// Makes the account website's native pages, titled in the current UI language.
class AccountPageFactory : public Shared::Services::IAccountPageFactory {
public:
    AccountPageFactory(
        AccountWebsite website, std::shared_ptr<Linux::BrowserLauncher> launcher,
        std::shared_ptr<Shared::Services::IWindowServices> window,
        std::shared_ptr<Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
            texts);

    std::shared_ptr<Shared::Services::INativePage> Create(
        Shared::Services::AccountPage page) override;

private:
    // The pages build their own address strings from this while they are constructed, so they keep
    // no reference into the factory.
    AccountWebsite website_;
    std::shared_ptr<Linux::BrowserLauncher> launcher_;
    std::shared_ptr<Shared::Services::IWindowServices> window_;
    // Create dereferences this without a check, so it must not be null.
    std::shared_ptr<Components::IStringLocalizer<UI::Shared::Localization::SharedResource>> texts_;
};

}  // namespace Velmora::Host::Pages
