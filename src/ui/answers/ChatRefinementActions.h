#pragma once

#include <optional>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "shared/models/chat/RefinementAction.h"
#include "shared/services/IEngagementTrackingService.h"

namespace Velmora::UI::Shared::Components::Chat {

// A row of buttons for the refinements offered for an answer; whoever offers them sets the list.
// A click removes the row and hands the chosen refinement to the owner.
class ChatRefinementActions : public Velmora::Components::ComponentBase {
public:
    using RefinementAction = Velmora::Shared::Models::Chat::RefinementAction;
    static constexpr std::string_view ClickEventType = "refinement_click";
    static constexpr std::string_view IconSeparator = " ";

    // Parameters.
    Velmora::Components::EventCallback<RefinementAction> OnSelected;
    bool IsSending = false;

    Velmora::Components::Inject<Velmora::Shared::Services::IEngagementTrackingService> Engagement{
        this};

    void SetActions(std::vector<RefinementAction> actions);
    void Clear();
    Runtime::Task<> OnActionClick(RefinementAction action);
    static std::string GetIcon(const std::optional<std::string>& type);

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    std::optional<std::vector<RefinementAction>> actions_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
