#pragma once

#include "components/forms/InputText.h"

namespace Velmora::Components {

// <input type="password"> bound to a text.
class InputPassword : public InputText {
protected:
    std::string_view InputType() const override { return "password"; }
};

}  // namespace Velmora::Components
