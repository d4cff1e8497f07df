#pragma once

#include "components/ComponentBase.h"
#include "components/RenderFragment.h"

namespace Velmora::Components {

// The base of a layout: a component that frames a routed page and renders Body (the page) where
// the page belongs. A page names its layout with a member type `using Layout = LoginLayout;`; a
// layout may name an outer layout the same way.
class LayoutComponentBase : public ComponentBase {
public:
    RenderFragment Body;  // parameter
};

}  // namespace Velmora::Components
