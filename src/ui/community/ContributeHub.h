/*
 * Declares the hub component, which keeps no state of its own besides its injected services:
 * BuildRenderTree draws each card through BuildCard, and a card's click ends in OpenModal, which
 * leaves the showing to the page's script.
 */
#pragma once

#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::UI::Shared::Components::Community {

// The contribution page's body: three cards, each opening one of the contribution dialogs
// rendered below them.
class ContributeHub : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};

    Runtime::Task<> OpenModal(std::string id);

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    // The modal id is copied into the click handler, so that view need not outlive the call.
    void BuildCard(Velmora::Components::RenderTreeBuilder& b, std::string_view icon,
                   std::string_view titleKey, std::string_view descriptionKey,
                   std::string_view modalId);
};

}  // namespace Velmora::UI::Shared::Components::Community
