#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/RenderFragment.h"
#include "components/cascading/CascadingParameter.h"
#include "components/elements/HtmlAttribute.h"
#include "components/forms/EditContext.h"
#include "components/forms/FieldIdentifier.h"
#include "components/forms/ValidationMessageStore.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Components {

// The base of the form inputs: a Value the parent gives, ValueChanged to hand a new value back,
// and AfterChange once it is handed back. Inside an EditForm the input also tells the form which
// field changed and carries the field's state as classes ("modified", "valid" or "invalid").
//
// Two-way binding, in the parent's render:
//     b.Component<InputText>([&](InputText& input) { input.Bind(credentials.Username); });
// The input then writes the field and the parent renders again.
template <class TValue>
class InputBase : public ComponentBase {
public:
    TValue Value{};                         // parameter
    EventCallback<TValue> ValueChanged;     // parameter
    EventCallback<> AfterChange;            // parameter
    FieldIdentifier Field;                  // parameter: the field within the form's model
    std::vector<HtmlAttribute> Attributes;  // parameter: attributes of the input element

    // Binds the input to `target` (which must outlive the binding component's render tree).
    void Bind(TValue& target, std::string fieldName = {}) {
        Value = target;
        Field = FieldIdentifier::Of(target, std::move(fieldName));
        // The binding component is the one rendering now; when it writes the binding outside a
        // render, the value is written without re-rendering anyone.
        RenderFragment probe([](RenderTreeBuilder&) {});
        if (probe.Author()) {
            ValueChanged = EventCallback<TValue>(
                probe.Author()->Receiver, [&target](const TValue& value) { target = value; });
        } else {
            ValueChanged =
                EventCallback<TValue>([&target](const TValue& value) { target = value; });
        }
    }

protected:
    void OnParametersSet() override { FollowEditContext(); }
    void Dispose() override {
        stateChanged_.Reset();
        if (parseErrors_) {
            parseErrors_.reset();
            if (followed_) followed_->NotifyValidationStateChanged();
        }
    }

    // A value from the page: hands it to the parent, tells the form, then runs AfterChange.
    Runtime::Task<> SetValueFromPageAsync(TValue value) {
        ClearParseError();
        if (value == Value) co_return;
        Value = value;
        co_await ValueChanged.InvokeAsync(value);
        if (followed_ && Field) followed_->NotifyFieldChanged(Field);
        co_await AfterChange.InvokeAsync();
    }

    // Text the page sent that is no value of TValue: shown as the field's message in a form.
    void SetParseError(std::string message) {
        if (!followed_ || !Field) return;
        if (!parseErrors_) parseErrors_ = std::make_unique<ValidationMessageStore>(followed_);
        parseErrors_->Clear(Field);
        parseErrors_->Add(Field, std::move(message));
        followed_->NotifyValidationStateChanged();
    }

    // The class attribute given, followed by the field's state in the form.
    std::string CssClass() const {
        std::string classes = HtmlAttribute::Find(Attributes, "class");
        if (!followed_ || !Field) return classes;
        auto append = [&](const char* name) {
            if (!classes.empty()) classes += ' ';
            classes += name;
        };
        if (followed_->IsModified(Field)) append("modified");
        append(followed_->IsValid(Field) ? "valid" : "invalid");
        return classes;
    }

    // The attributes given (the class replaced by CssClass) on the element being written.
    void WriteAttributes(RenderTreeBuilder& builder) const {
        HtmlAttribute::WriteAll(builder, Attributes, {"class"});
        std::string classes = CssClass();
        if (!classes.empty()) builder.Attribute("class", classes);
    }

    const std::string& FieldDisplayName() const { return Field.FieldName(); }

private:
    void FollowEditContext() {
        std::shared_ptr<EditContext> current = context_ ? *context_ : nullptr;
        if (current == followed_) return;
        parseErrors_.reset();
        followed_ = current;
        stateChanged_.Reset();
        if (followed_) {
            stateChanged_ =
                followed_->OnValidationStateChanged().Subscribe([this] { StateHasChanged(); });
        }
    }
    void ClearParseError() {
        if (!parseErrors_ || parseErrors_->Messages().empty()) return;
        parseErrors_->Clear();
        followed_->NotifyValidationStateChanged();
    }

    CascadingParameter<std::shared_ptr<EditContext>> context_{this, {}, [this] {
                                                                  FollowEditContext();
                                                                  return Runtime::CompletedTask();
                                                              }};
    std::shared_ptr<EditContext> followed_;
    std::unique_ptr<ValidationMessageStore> parseErrors_;
    Runtime::EventSubscription stateChanged_;
};

}  // namespace Velmora::Components
