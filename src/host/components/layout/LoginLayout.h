#pragma once

#include "components/routing/LayoutComponentBase.h"

namespace Velmora::Desktop::Components::Layout {

// The frame of the login page: MainLayout's page frame without the side bar and its other parts.
class LoginLayout : public Velmora::Components::LayoutComponentBase {
protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Desktop::Components::Layout
