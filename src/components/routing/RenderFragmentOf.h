#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "components/RenderFragment.h"
#include "components/RenderTreeBuilder.h"

namespace Velmora::Components {

// A piece of render tree that takes a value (the router's found content takes the route data).
// Like RenderFragment, it is written by the component that created it: its handlers re-render
// that component and its elements carry that component's style scope.
template <class T>
class RenderFragmentOf {
public:
    RenderFragmentOf() = default;

    template <class F>
    requires(std::invocable<F&, RenderTreeBuilder&, const T&> &&
             !std::is_same_v<std::remove_cvref_t<F>, RenderFragmentOf>)
        RenderFragmentOf(F&& function)
        : slot_(std::make_shared<Slot>()) {
        // The fragment is made here, so it records the component rendering now as its author;
        // Write hands it the value through the slot.
        fragment_ = RenderFragment(
            [slot = slot_, function = std::forward<F>(function)](
                RenderTreeBuilder& builder) mutable { function(builder, *slot->Value); });
    }

    explicit operator bool() const { return static_cast<bool>(fragment_); }

    void Write(RenderTreeBuilder& builder, const T& value) const {
        if (!fragment_) return;
        const T* outer = std::exchange(slot_->Value, &value);
        try {
            builder.Content(fragment_);
        } catch (...) {
            slot_->Value = outer;
            throw;
        }
        slot_->Value = outer;
    }

private:
    struct Slot {
        const T* Value = nullptr;
    };

    std::shared_ptr<Slot> slot_;
    RenderFragment fragment_;
};

}  // namespace Velmora::Components
