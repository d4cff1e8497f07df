#pragma once

#include "components/ComponentBase.h"

namespace Velmora::UI::Shared::Components {

// A fixed invitation to the members' survey, below the chat's input box where a host asks for it.
class SurveyPrompt : public Velmora::Components::ComponentBase {
public:
    SurveyPrompt();

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::UI::Shared::Components
