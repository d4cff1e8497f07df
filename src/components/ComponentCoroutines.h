#pragma once

// Builds with tests watch every coroutine of a component: a member function (or a function whose
// first parameter is a component) returning Task<T>. Such a coroutine runs on `this`, so it must
// not be let go while it runs, unless something keeps its component alive: the lifecycle or an
// event handler awaiting it, InvokeAsync, a callback reference, or ComponentBase::RunDetached.
// Letting one go (FireAndForget, or dropping its task unawaited) while it still runs fails the
// test run (Runtime::SetLostTaskHandler).

#include <concepts>
#include <coroutine>
#include <type_traits>
#include <typeinfo>

#include "runtime/tasks/Task.h"

namespace Velmora::Components {

class ComponentBase;

namespace Detail {

template <class T, class Component>
struct ComponentTaskPromise : Runtime::Detail::Promise<T> {
    template <class... Arguments>
    explicit ComponentTaskPromise(Component&, Arguments&&...) {
        this->state->WatchForLoss(typeid(std::remove_cv_t<Component>).name());
    }
};

}  // namespace Detail

}  // namespace Velmora::Components

#ifdef VELMORA_CHECK_COMPONENT_COROUTINES
// A lambda's coroutine sees its own closure type still incomplete: only complete types are asked
// whether they are components.
template <class T, class Component, class... Arguments>
requires requires {
    sizeof(Component);
} && std::derived_from<std::remove_cv_t<Component>, Velmora::Components::ComponentBase>
struct std::coroutine_traits<Velmora::Runtime::Task<T>, Component&, Arguments...> {
    using promise_type = Velmora::Components::Detail::ComponentTaskPromise<T, Component>;
};
#endif
