#pragma once

#include "components/ComponentBase.h"

namespace Velmora::Components {

// Sets the document title to the text of its child content; the title rendered last wins. The
// title stays when the component goes away.
class PageTitle : public ComponentBase {
public:
    RenderFragment ChildContent;

protected:
    void BuildRenderTree(RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Components
