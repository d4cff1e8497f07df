/*
 * Declares a settings card that delegates the change of its preference to a FeatureToggle and
 * keeps no copy of the value itself.
 */
#pragma once

#include "components/ChangeEventArgs.h"
#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "shared/services/AuthService.h"
#include "ui/pages/FeatureToggle.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::UI::Shared::Components::Settings {

// The member's switch for badges, points and levels; shown only while the host offers them.
class GamificationToggleCard : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    // Consulted during each render, so the card's visibility follows the flag and not the member's
    // own preference.
    Velmora::Components::Inject<FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Velmora::Shared::Services::AuthService> AuthService{this};

    // Public, so a change can be started without going through the rendered checkbox. While
    // another change is running, the call ends without effect.
    Runtime::Task<> OnToggleChanged(Velmora::Components::ChangeEventArgs e);
    bool IsEnabled() const { return toggle_.Enabled; }

protected:
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;

private:
    // Holds both the value and the busy state; Enabled is true until initialization has read the
    // stored preference.
    FeatureToggle toggle_;
};

}  // namespace Velmora::UI::Shared::Components::Settings
