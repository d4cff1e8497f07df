#pragma once

#include "components/ComponentBase.h"

namespace Velmora::Desktop::Components::Pages {

// The contribution page: the hub in the page container.
class Contribute : public Velmora::Components::ComponentBase {
protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Desktop::Components::Pages
