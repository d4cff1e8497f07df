/*
 * Registers the services that depend on the application's window in the container. Window
 * services, memory release and the saved-password picker are built at once as shared instances,
 * while the account page factory is built by a lambda that takes its other parts from the
 * provider. The account website's address feeds both the picker, through its origin, and the
 * pages.
 */
#include "host/WindowRegistrations.h"

#include "components/localization/IStringLocalizer.h"
#include "host/linux/BrowserLauncher.h"
#include "host/linux/GtkCredentialChooser.h"
#include "host/linux/LinuxApplication.h"
#include "host/linux/LinuxMemoryRelease.h"
#include "host/linux/LinuxWindowServices.h"
#include "host/linux/SecretServicePasswordSource.h"
#include "host/pages/AccountPageFactory.h"
#include "host/services/CredentialPickerService.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::Host {

using Runtime::ServiceProvider;
using Texts = Components::IStringLocalizer<UI::Shared::Localization::SharedResource>;

void WindowRegistrations::Add(Runtime::ServiceCollection& services,
                              Linux::LinuxApplication& application,
                              std::string accountWebsiteAddress) {
    services.AddSingleton<Shared::Services::IWindowServices>(
        std::make_shared<Linux::LinuxWindowServices>(application));
    services.AddSingleton<Shared::Services::IMemoryRelease>(
        std::make_shared<Linux::LinuxMemoryRelease>(application.UiDispatcher()));
    // The address is moved from here, so the parameter must not be read below this line.
    const Pages::AccountWebsite website{std::move(accountWebsiteAddress)};
    services.AddSingleton<Shared::Services::ICredentialPickerService>(
        std::make_shared<Services::CredentialPickerService>(
            std::make_shared<Linux::SecretServicePasswordSource>(),
            std::make_shared<Linux::GtkCredentialChooser>(application), website.Origin()));
    // Captures the website by value because the lambda can run after Add has returned.
    // BrowserLauncher and the texts are not registered here and must be in the container by then.
    services.AddSingleton<Shared::Services::IAccountPageFactory>(
        [website](ServiceProvider& provider) {
            return std::make_shared<Pages::AccountPageFactory>(
                website, provider.GetRequiredService<Linux::BrowserLauncher>(),
                provider.GetRequiredService<Shared::Services::IWindowServices>(),
                provider.GetRequiredService<Texts>());
        });
}

}  // namespace Velmora::Host
