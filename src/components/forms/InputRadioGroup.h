#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "components/RenderFragment.h"
#include "components/cascading/CascadingValue.h"
#include "components/forms/FormValueConverter.h"
#include "components/forms/InputBase.h"
#include "components/forms/InputRadioContext.h"

namespace Velmora::Components {

// A group of radio buttons bound to one value: the InputRadio<TValue> components inside
// ChildContent offer the values; checking one sets the group's value.
template <class TValue>
class InputRadioGroup : public InputBase<TValue> {
public:
    std::string Name;             // parameter: the buttons' name attribute (made up when empty)
    RenderFragment ChildContent;  // parameter

protected:
    void OnParametersSet() override {
        InputBase<TValue>::OnParametersSet();
        context_->GroupName = Name.empty() ? generatedName_ : Name;
        context_->CurrentValueText = FormValueConverter<TValue>::ToText(this->Value);
    }

    void BuildRenderTree(RenderTreeBuilder& builder) override {
        builder.template Component<CascadingValue<std::shared_ptr<InputRadioContext>>>(
            [&](auto& value) {
                value.Value = context_;
                value.ChildContent = ChildContent;
            });
    }

private:
    static std::string NewName() {
        static std::atomic<int> next{0};
        return "radio-group-" + std::to_string(++next);
    }

    std::string generatedName_ = NewName();
    std::shared_ptr<InputRadioContext> context_ = [this] {
        auto context = std::make_shared<InputRadioContext>();
        context->Select = [this](std::string text) {
            auto value = FormValueConverter<TValue>::TryParse(text);
            return value ? this->SetValueFromPageAsync(std::move(*value))
                         : Runtime::CompletedTask();
        };
        return context;
    }();
};

}  // namespace Velmora::Components
