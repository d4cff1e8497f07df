#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "components/IHandleEvent.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

// A callback that a parent hands to a child as a parameter (or that an element's event handler
// is made of). Invoking it runs the delegate as an event handler of the component that created
// it, so that component re-renders; when that component is gone or disposed, invoking it does
// nothing. Copies share the delegate.
template <class T = void>
class EventCallback;

namespace Detail {

template <class F, class... Args>
Runtime::Task<> InvokeAsTask(F& function, Args&&... args) {
    using Result = std::invoke_result_t<F&, Args...>;
    if constexpr (std::is_same_v<Result, Runtime::Task<>>) {
        return function(std::forward<Args>(args)...);
    } else {
        function(std::forward<Args>(args)...);
        return Runtime::CompletedTask();
    }
}

// Runs `work` on `receiver` (or directly when the callback was made without one), turning a
// synchronous throw into a faulted task.
Runtime::Task<> InvokeOnReceiver(bool hasReceiver, const std::weak_ptr<IHandleEvent>& receiver,
                                 std::function<Runtime::Task<>()> work);

}  // namespace Detail

template <class T>
class EventCallback {
public:
    using Delegate = std::function<Runtime::Task<>(const T&)>;

    EventCallback() = default;

    // `function` takes the argument (or nothing) and returns void or Task<>.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, EventCallback>)
        EventCallback(std::weak_ptr<IHandleEvent> receiver, F&& function)
        : receiver_(std::move(receiver)),
          hasReceiver_(true),
          delegate_(Wrap(std::forward<F>(function))) {}

    // A callback with no receiver component: invoking it runs the delegate and re-renders nothing.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, EventCallback> &&
             !std::is_same_v<std::remove_cvref_t<F>,
                             std::weak_ptr<IHandleEvent>>) explicit EventCallback(F&& function)
        : delegate_(Wrap(std::forward<F>(function))) {}

    bool HasDelegate() const { return static_cast<bool>(delegate_); }

    Runtime::Task<> InvokeAsync(const T& argument) const {
        if (!delegate_) return Runtime::CompletedTask();
        return Detail::InvokeOnReceiver(hasReceiver_, receiver_, [delegate = delegate_, argument] {
            return delegate(argument);
        });
    }

private:
    template <class F>
    static Delegate Wrap(F&& function) {
        using Function = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Function&, const T&>) {
            return [f = Function(std::forward<F>(function))](const T& argument) mutable {
                return Detail::InvokeAsTask(f, argument);
            };
        } else {
            static_assert(std::is_invocable_v<Function&>,
                          "an event callback takes its argument or nothing");
            return [f = Function(std::forward<F>(function))](const T&) mutable {
                return Detail::InvokeAsTask(f);
            };
        }
    }

    std::weak_ptr<IHandleEvent> receiver_;
    bool hasReceiver_ = false;
    Delegate delegate_;
};

template <>
class EventCallback<void> {
public:
    using Delegate = std::function<Runtime::Task<>()>;

    EventCallback() = default;

    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, EventCallback>)
        EventCallback(std::weak_ptr<IHandleEvent> receiver, F&& function)
        : receiver_(std::move(receiver)),
          hasReceiver_(true),
          delegate_(Wrap(std::forward<F>(function))) {}

    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, EventCallback> &&
             !std::is_same_v<std::remove_cvref_t<F>,
                             std::weak_ptr<IHandleEvent>>) explicit EventCallback(F&& function)
        : delegate_(Wrap(std::forward<F>(function))) {}

    bool HasDelegate() const { return static_cast<bool>(delegate_); }

    Runtime::Task<> InvokeAsync() const {
        if (!delegate_) return Runtime::CompletedTask();
        return Detail::InvokeOnReceiver(hasReceiver_, receiver_, delegate_);
    }

private:
    template <class F>
    static Delegate Wrap(F&& function) {
        return [f = std::decay_t<F>(std::forward<F>(function))]() mutable {
            return Detail::InvokeAsTask(f);
        };
    }

    std::weak_ptr<IHandleEvent> receiver_;
    bool hasReceiver_ = false;
    Delegate delegate_;
};

}  // namespace Velmora::Components
