#pragma once

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::Desktop::Components::Pages {

// The start page: the chat over the conversation the page's shared state holds.
class Home : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Desktop::Components::Pages
