#pragma once

#include "components/forms/InputBase.h"

namespace Velmora::Components {

// <input type="checkbox"> bound to a bool.
class InputCheckbox : public InputBase<bool> {
protected:
    void BuildRenderTree(RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Components
