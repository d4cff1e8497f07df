/*
 * Renders a checkbox from Value and hands page changes to SetValueFromPageAsync, which stops early
 * when the new state equals Value.
 */
#include "components/forms/InputCheckbox.h"

namespace Velmora::Components {

void InputCheckbox::BuildRenderTree(RenderTreeBuilder& builder) {
    builder.Element("input", [&] {
        builder.Attribute("type", "checkbox");
        WriteAttributes(builder);
        builder.Attribute("checked", Value);
        builder.OnChange(
            [this](const ChangeEventArgs& e) { return SetValueFromPageAsync(e.Checked()); });
    });
}

}  // namespace Velmora::Components
