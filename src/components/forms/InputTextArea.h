#pragma once

#include <string>

#include "components/forms/BindEvent.h"
#include "components/forms/InputBase.h"

namespace Velmora::Components {

// <textarea> bound to a text.
class InputTextArea : public InputBase<std::string> {
public:
    BindEvent BindOn = BindEvent::Change;  // parameter

protected:
    void BuildRenderTree(RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Components
