#pragma once

#include <string>

#include "components/ComponentBase.h"
#include "components/RenderFragment.h"
#include "runtime/tasks/Event.h"

namespace Velmora::Components {

// Gives Value to every component inside ChildContent, however deep, that declares a
// CascadingParameter<T> (with the same Name, when one is given). When the value changes, the
// components that read it render again.
template <class T>
class CascadingValue : public ComponentBase {
public:
    T Value{};                    // parameter
    std::string Name;             // parameter: optional
    RenderFragment ChildContent;  // parameter

    Runtime::Event<>& ValueChanged() { return valueChanged_; }

protected:
    void OnParametersSet() override {
        if (delivered_ && Changed()) valueChanged_.Raise();
        delivered_ = true;
        if constexpr (requires(const T& a, const T& b) { a == b; }) previous_ = Value;
    }

    void BuildRenderTree(RenderTreeBuilder& builder) override { builder.Content(ChildContent); }

private:
    bool Changed() const {
        if constexpr (requires(const T& a, const T& b) { a == b; }) {
            return !(previous_ == Value);
        } else {
            return true;  // cannot be compared: every new delivery counts as a change
        }
    }

    Runtime::Event<> valueChanged_;
    T previous_{};
    bool delivered_ = false;
};

}  // namespace Velmora::Components
