#pragma once

#include <string>

#include "components/forms/BindEvent.h"
#include "components/forms/FormValueConverter.h"
#include "components/forms/InputBase.h"
#include "components/localization/CompositeFormat.h"

namespace Velmora::Components {

// <input type="number"> bound to a number (int by default; also std::int64_t, double, or an
// optional of them, which an empty field leaves empty). Text that is no number keeps the value
// and, inside a form, shows ParseErrorMessage ({0}: the field's name) as the field's message.
template <class TValue = int>
class InputNumber : public InputBase<TValue> {
public:
    BindEvent BindOn = BindEvent::Change;                               // parameter
    std::string ParseErrorMessage = "The {0} field must be a number.";  // parameter

protected:
    void BuildRenderTree(RenderTreeBuilder& builder) override {
        builder.Element("input", [&] {
            builder.Attribute("type", "number");
            this->WriteAttributes(builder);
            builder.Attribute("value", FormValueConverter<TValue>::ToText(this->Value));
            builder.template On<ChangeEventArgs>(
                BindOn == BindEvent::Input ? "input" : "change",
                [this](const ChangeEventArgs& e) { return HandleText(e.Text()); });
        });
    }

private:
    Runtime::Task<> HandleText(std::string text) {
        auto value = FormValueConverter<TValue>::TryParse(text);
        if (!value) {
            const FormatArgument name[] = {FormatArgument(this->FieldDisplayName())};
            this->SetParseError(CompositeFormat::Format(ParseErrorMessage, name));
            return Runtime::CompletedTask();
        }
        return this->SetValueFromPageAsync(std::move(*value));
    }
};

}  // namespace Velmora::Components
