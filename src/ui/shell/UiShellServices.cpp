/*
 * Sets the process culture and then registers the shell's services. The factories take their
 * dependencies from the provider when a service is resolved, so the host may register IAppStorage
 * and IJSRuntime after this call, as long as they are there by then.
 */
#include "ui/shell/UiShellServices.h"

#include "components/localization/LocalizationServices.h"
#include "shared/services/IMemoryRelease.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/localization/SupportedCultures.h"
#include "ui/shell/localization/UiTexts.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/LocalizationServiceDesktop.h"
#include "ui/shell/services/PageStorageOwner.h"

namespace Velmora::UI::Shared {

void UiShellServices::Add(Runtime::ServiceCollection& services,
                          std::shared_ptr<Components::StringResourceCatalog> catalog) {
    Services::LocalizationServiceBase::ApplyToProcess(
        Localization::SupportedCultures::Default().Code);

    // The catalog must not be null. It is filled first, and the same object is then handed to the
    // localizer, so both work on one set of texts.
    Localization::UiTexts::AddTo(*catalog);
    Components::LocalizationServices::Add<Localization::SharedResource>(services, catalog);
    services.AddSingleton<Services::ILocalizationService>([](Runtime::ServiceProvider& provider) {
        return std::make_shared<Desktop::Services::LocalizationServiceDesktop>(
            provider.GetRequiredService<Velmora::Shared::Services::IAppStorage>());
    });
    services.AddScoped<Services::DataTransferService>();
    // The host that has a page to free memory in registers its own.
    services.AddSingleton<Velmora::Shared::Services::IMemoryRelease>(
        std::make_shared<Velmora::Shared::Services::NoMemoryRelease>());
    // Scoped, unlike the localization service, so each scope gets an owner over the IJSRuntime its
    // own provider yields.
    services.AddScoped<Services::PageStorageOwner>([](Runtime::ServiceProvider& provider) {
        return std::make_shared<Services::PageStorageOwner>(
            provider.GetRequiredService<Components::IJSRuntime>());
    });
}

}  // namespace Velmora::UI::Shared
