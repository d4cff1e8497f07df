#pragma once

#include "components/ComponentBase.h"

namespace Velmora::Desktop::Components::Pages {

// The annual meeting's event page.
class Zentra2026 : public Velmora::Components::ComponentBase {
protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Desktop::Components::Pages
