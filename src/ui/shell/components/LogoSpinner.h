#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"

namespace Velmora::UI::Shared::Components {

// The animated logo shown while a whole page or view waits, with an optional line of text.
class LogoSpinner : public Velmora::Components::ComponentBase {
public:
    LogoSpinner();

    std::optional<std::string> Message;  // parameter

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::UI::Shared::Components
