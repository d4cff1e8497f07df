/*
 * Writes a textarea whose text is given as a value attribute, not as element content, and passes
 * new text on without parsing.
 */
#include "components/forms/InputTextArea.h"

namespace Velmora::Components {

void InputTextArea::BuildRenderTree(RenderTreeBuilder& builder) {
    builder.Element("textarea", [&] {
        WriteAttributes(builder);
        builder.Attribute("value", Value);
        builder.On<ChangeEventArgs>(
            BindOn == BindEvent::Input ? "input" : "change",
            [this](const ChangeEventArgs& e) { return SetValueFromPageAsync(e.Text()); });
    });
}

}  // namespace Velmora::Components
