#pragma once

#include "components/RenderFragment.h"
#include "components/forms/FormValueConverter.h"
#include "components/forms/InputBase.h"

namespace Velmora::Components {

// <select> bound to a value; the parent writes the <option value="..."> elements in
// ChildContent, with the values' texts (FormValueConverter).
template <class TValue = std::string>
class InputSelect : public InputBase<TValue> {
public:
    RenderFragment ChildContent;  // parameter

protected:
    void BuildRenderTree(RenderTreeBuilder& builder) override {
        builder.Element("select", [&] {
            this->WriteAttributes(builder);
            builder.Attribute("value", FormValueConverter<TValue>::ToText(this->Value));
            builder.OnChange([this](const ChangeEventArgs& e) {
                auto value = FormValueConverter<TValue>::TryParse(e.Text());
                return value ? this->SetValueFromPageAsync(std::move(*value))
                             : Runtime::CompletedTask();
            });
            builder.Content(ChildContent);
        });
    }
};

}  // namespace Velmora::Components
