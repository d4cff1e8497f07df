/*
 * Writes an input element whose type comes from the virtual InputType, so a subclass can change
 * only that; new text goes to SetValueFromPageAsync without parsing.
 */
#include "components/forms/InputText.h"

namespace Velmora::Components {

void InputText::BuildRenderTree(RenderTreeBuilder& builder) {
    builder.Element("input", [&] {
        builder.Attribute("type", InputType());
        WriteAttributes(builder);
        builder.Attribute("value", Value);
        builder.On<ChangeEventArgs>(
            BindOn == BindEvent::Input ? "input" : "change",
            [this](const ChangeEventArgs& e) { return SetValueFromPageAsync(e.Text()); });
    });
}

}  // namespace Velmora::Components
