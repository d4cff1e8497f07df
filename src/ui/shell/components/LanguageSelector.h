#pragma once

#include <string>
#include <string_view>

#include "components/ChangeEventArgs.h"
#include "components/ComponentBase.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/IApiUrlBuilder.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Shared::Components {

// The drop-down of the UI languages. A choice is first recorded on the server as the member's
// preferred language, then applied to the whole application; the server's answer never stops
// the switch. Compact shows native names only (agreement page); the full layout adds a title,
// an explanation and the English names (settings page).
class LanguageSelector : public Velmora::Components::ComponentBase {
public:
    LanguageSelector();

    bool Compact = false;  // parameter

    Velmora::Components::Inject<Runtime::ILogger<LanguageSelector>> Logger{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Services::ILocalizationService> LocalizationService{this};

    Runtime::Task<> OnLanguageChanged(Velmora::Components::ChangeEventArgs event);
    // Tells the server the member's preferred language; never fails.
    Runtime::Task<> SyncLanguageToServerAsync(std::string code);

protected:
    void OnInitialized() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    void BuildSelect(Velmora::Components::RenderTreeBuilder& builder, std::string_view cssClass);
    void BuildOptions(Velmora::Components::RenderTreeBuilder& builder) const;
    void HandleCultureChanged();

    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Shared::Components
