#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"

namespace Velmora::UI::Shared::Components::Chat {

// One titled text section of a drug summary; nothing when its text is blank.
class DrugSummarySection : public Velmora::Components::ComponentBase {
public:
    std::string Title;
    std::optional<std::string> Content;

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
};

}  // namespace Velmora::UI::Shared::Components::Chat
