#pragma once

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/IAuthNavigationService.h"

namespace Velmora::Desktop::Components {

// Shown where the user may not go (or the address leads nowhere): a spinner while the page goes
// to the login route.
class RedirectToLogin : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::Inject<UI::Shared::Services::IAuthNavigationService> AuthNavigationService{
        this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};

protected:
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Desktop::Components
