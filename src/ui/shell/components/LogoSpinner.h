#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"

namespace Velmora::UI::Shared::Components {

// The logo spinner shown while something loads, with an optional message below it.
class LogoSpinner : public Velmora::Components::ComponentBase {
public:
    std::optional<std::string> Message;  // parameter

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::UI::Shared::Components
