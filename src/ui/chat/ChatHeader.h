/*
 * Declares a component that holds no conversation state: it reports clicks through two callbacks
 * set by its owner and takes its labels from the localizer.
 */
#pragma once

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/tasks/EventSubscription.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Chat {

// The bar above the conversation: a history button and a new-conversation button.
class ChatHeader : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::EventCallback<> OnNewChat;
    Velmora::Components::EventCallback<> OnHistoryClick;

    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};
    // Labels are looked up through this on each render, so a redraw is enough to change the
    // language.
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};

protected:
    void OnInitialized() override;
    void Dispose() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    // Held so that Dispose can end it; its handler captures this component.
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Chat
