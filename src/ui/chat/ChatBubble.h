#pragma once

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/tasks/EventSubscription.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Chat {

// The chat beside a document: a floating button and a panel holding a chat that continues the
// app-wide conversation. The page script opens and closes the panel.
class ChatBubble : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    Runtime::Task<> ToggleChat();
    Runtime::Task<> ShowChat();
    Runtime::Task<> HideChat();

protected:
    void OnInitialized() override;
    void Dispose() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Chat
