#pragma once

#include "components/ComponentBase.h"

namespace Velmora::Desktop::Components::Pages {

// The progress page: the badge showcase in the page container.
class Progress : public Velmora::Components::ComponentBase {
protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Desktop::Components::Pages
