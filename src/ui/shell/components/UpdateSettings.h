#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/IUpdateService.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Shared::Components {

// The updates card of the settings page: the installed version, the switch for automatic
// checks (the one the banner reads), a check on demand and, when there is one, the update with
// a button that opens its download in the browser.
class UpdateSettings : public Velmora::Components::ComponentBase {
public:
    // What the card shows until the service has told it the installed version.
    static constexpr std::string_view InitialVersion = "1.0.0";

protected:
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
    void Dispose() override;

private:
    Runtime::Task<> OnAutoUpdateToggle();
    Runtime::Task<> CheckNow();
    Runtime::Task<> DownloadUpdate(std::string address);
    void BuildResult(Velmora::Components::RenderTreeBuilder& b);

    Velmora::Components::Inject<Services::ILocalizationService> Localization{this};
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Runtime::ILogger<UpdateSettings>> Logger{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IUpdateService> Updates{this};

    std::string currentVersion_{InitialVersion};
    std::optional<Velmora::Shared::Services::UpdateCheckResult> updateResult_;
    bool autoUpdateEnabled_ = true;
    bool isChecking_ = false;
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Shared::Components
