#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "components/ComponentBase.h"
#include "components/cascading/CascadingValue.h"
#include "runtime/tasks/EventSubscription.h"

namespace Velmora::Components {

// A value a component receives from the nearest enclosing CascadingValue<T> (with the same name
// when one is given), declared as a member initialised with the component:
//
//     CascadingParameter<std::shared_ptr<EditContext>> Context{this};
//
// It is looked up when first read (from OnInitialized on). When the value changes, the component
// renders again and `onChanged` (if given) runs first, as an event handler of the component.
template <class T>
class CascadingParameter {
public:
    explicit CascadingParameter(ComponentBase* owner, std::string name = {},
                                std::function<Runtime::Task<>()> onChanged = {})
        : owner_(owner), name_(std::move(name)), onChanged_(std::move(onChanged)) {}
    CascadingParameter(const CascadingParameter&) = delete;
    CascadingParameter& operator=(const CascadingParameter&) = delete;

    // The value, or nullptr when no enclosing CascadingValue<T> supplies one.
    const T* Get() const {
        auto source = Source();
        return source ? &source->Value : nullptr;
    }
    const T& operator*() const {
        const T* value = Get();
        if (!value) throw std::logic_error("No enclosing CascadingValue supplies this parameter");
        return *value;
    }
    const T* operator->() const { return &**this; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    std::shared_ptr<CascadingValue<T>> Source() const {
        if (auto source = source_.lock()) return source;
        if (resolved_) return nullptr;
        for (ComponentBase* ancestor = owner_->ParentComponent(); ancestor;
             ancestor = ancestor->ParentComponent()) {
            auto* value = dynamic_cast<CascadingValue<T>*>(ancestor);
            if (value && value->Name == name_) {
                std::shared_ptr<CascadingValue<T>> source(ancestor->shared_from_this(), value);
                Subscribe(*source);
                source_ = source;
                resolved_ = true;
                return source;
            }
        }
        // Not attached yet: look again on the next read.
        resolved_ = owner_->ParentComponent() != nullptr;
        return nullptr;
    }

    void Subscribe(CascadingValue<T>& source) const {
        std::weak_ptr<ComponentBase> owner = owner_->weak_from_this();
        auto onChanged = onChanged_;
        subscription_ = source.ValueChanged().Subscribe([owner, onChanged] {
            auto component = owner.lock();
            if (!component || component->IsDisposed()) return;
            auto handled = component->HandleEventAsync(
                [onChanged] { return onChanged ? onChanged() : Runtime::CompletedTask(); });
            Runtime::FireAndForget(handled, "cascading value change");
        });
    }

    ComponentBase* owner_;
    std::string name_;
    std::function<Runtime::Task<>()> onChanged_;
    mutable std::weak_ptr<CascadingValue<T>> source_;
    mutable bool resolved_ = false;
    mutable Runtime::EventSubscription subscription_;
};

}  // namespace Velmora::Components
