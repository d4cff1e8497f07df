#pragma once

#include "components/ComponentBase.h"

namespace Velmora::Desktop::Components::Pages {

// The landing of the annual meeting's contest link.
class Zentra2026Enter : public Velmora::Components::ComponentBase {
protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Desktop::Components::Pages
