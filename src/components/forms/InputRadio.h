/*
 * Draws a radio button from the state its group shares through a cascaded context, and hands a
 * choice back to the group as text. The group parses that text again and sets its own value, so
 * the button stores no selection of its own.
 */
#pragma once

#include <memory>
#include <vector>

#include "components/ComponentBase.h"
#include "components/cascading/CascadingParameter.h"
#include "components/elements/HtmlAttribute.h"
#include "components/forms/FormValueConverter.h"
#include "components/forms/InputRadioContext.h"

namespace Velmora::Components {

// One <input type="radio"> of the enclosing InputRadioGroup<TValue>, offering Value.
template <class TValue>
class InputRadio : public ComponentBase {
public:
    TValue Value{};                         // parameter
    std::vector<HtmlAttribute> Attributes;  // parameter

protected:
    void BuildRenderTree(RenderTreeBuilder& builder) override {
        const auto* context = group_.Get();
        // Two cases end here: no context was cascaded, or the cascaded pointer is empty.
        if (!context || !*context)
            throw std::logic_error("InputRadio must be inside an InputRadioGroup");
        std::string text = FormValueConverter<TValue>::ToText(Value);
        builder.Element("input", [&] {
            builder.Attribute("type", "radio");
            HtmlAttribute::WriteAll(builder, Attributes, {"type", "name", "value", "checked"});
            builder.Attribute("name", (*context)->GroupName);
            builder.Attribute("value", text);
            // Selection is decided by comparing texts, so two values with the same text would both
            // be checked.
            builder.Attribute("checked", (*context)->CurrentValueText == text);
            // The handler outlives this render, so it holds its own copies of the context pointer
            // and the text.
            builder.OnChange([group = *context, text](const ChangeEventArgs& e) {
                return e.Checked() ? group->Select(text) : Runtime::CompletedTask();
            });
        });
    }

private:
    CascadingParameter<std::shared_ptr<InputRadioContext>> group_{this};
};

}  // namespace Velmora::Components
