#pragma once

#include "components/Inject.h"
#include "components/routing/LayoutComponentBase.h"
#include "runtime/tasks/EventSubscription.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::Desktop::Components::Layout {

// The frame of the login page: MainLayout's page frame without the side bar and its other parts.
// It is written in the current language's direction and follows a change of language.
class LoginLayout : public Velmora::Components::LayoutComponentBase {
public:
    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};

protected:
    void OnInitialized() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;

private:
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::Desktop::Components::Layout
