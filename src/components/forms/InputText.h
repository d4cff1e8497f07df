#pragma once

#include <string>
#include <string_view>

#include "components/forms/BindEvent.h"
#include "components/forms/InputBase.h"

namespace Velmora::Components {

// <input type="text"> bound to a text.
class InputText : public InputBase<std::string> {
public:
    BindEvent BindOn = BindEvent::Change;  // parameter

protected:
    virtual std::string_view InputType() const { return "text"; }
    void BuildRenderTree(RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Components
