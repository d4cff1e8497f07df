/*
 * Declares a page whose only state of its own is one location subscription, taken when it is
 * initialized and given up when it is disposed.
 */
#pragma once

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::Desktop::Components::Pages {

// Stands in for a member's screen that is not built yet.
class PlaceholderPage : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};

protected:
    void OnInitialized() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    // Empty until OnInitialized fills it; while it is held, a change of location makes the page
    // render again.
    Runtime::EventSubscription locationChanged_;
};

}  // namespace Velmora::Desktop::Components::Pages
