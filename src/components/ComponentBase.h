#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "components/EventCallback.h"
#include "components/IHandleEvent.h"
#include "components/Inject.h"
#include "components/RenderFragment.h"
#include "components/RenderTreeBuilder.h"
#include "runtime/tasks/Dispatcher.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

class ComponentState;

// The base of every component. Parameters are plain public members that the parent sets when it
// renders the component (see RenderTreeBuilder::Component); services are Inject<T> members.
//
// Lifecycle, all on the renderer's dispatcher:
// - first parameter delivery: OnInitialized, OnInitializedAsync (when its task does not complete
//   at once, the component renders at that point and goes on when the task completes);
// - every parameter delivery (also when the parent renders again): OnParametersSet,
//   OnParametersSetAsync, then a render, and another when that task completes;
// - after each render the page has applied: OnAfterRender / OnAfterRenderAsync(firstRender);
// - removal: Dispose, then DisposeAsync; from then on rendering, InvokeAsync and callbacks into
//   the component do nothing.
// An exception escaping any of these goes to the renderer's error path (logged and reported);
// the component and the renderer go on.
class ComponentBase : public IHandleEvent, public std::enable_shared_from_this<ComponentBase> {
public:
    ComponentBase();
    ~ComponentBase() override;
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Runs `work` on the renderer's dispatcher: at once when called there, else posted. Safe from
    // any thread. Does nothing once the component is disposed. `work` returns void or Task<>;
    // the component is kept alive until that task ends.
    template <class F>
    requires std::invocable<F&> Runtime::Task<> InvokeAsync(F&& work) {
        return InvokeOnDispatcher(
            [work = std::forward<F>(work)]() mutable { return Detail::InvokeAsTask(work); });
    }

    // Starts work of this component that nothing awaits — started by a timer or an event of a
    // service, or left running by a lifecycle method so that the page goes on meanwhile. It runs
    // as InvokeAsync runs it, the component is kept alive until it ends (check IsDisposed()
    // after an await where acting on a removed component would be wrong), and a failure is
    // logged as unobserved work named `what`. The one way to let a coroutine of a component run
    // on unawaited (see ComponentCoroutines.h).
    template <class F>
    requires std::invocable<F&>
    void RunDetached(F&& start, std::string what) {
        Runtime::FireAndForget(InvokeAsync(std::forward<F>(start)), std::move(what));
    }

    bool IsDisposed() const { return disposed_; }

    // The component whose render tree holds this one (nullptr for a root component, or before
    // the renderer attached it). Cascading values are looked up through it.
    ComponentBase* ParentComponent() const;

    Runtime::Task<> HandleEventAsync(std::function<Runtime::Task<>()> work) override;

protected:
    virtual void BuildRenderTree(RenderTreeBuilder& builder);
    virtual void OnInitialized();
    virtual Runtime::Task<> OnInitializedAsync();
    virtual void OnParametersSet();
    virtual Runtime::Task<> OnParametersSetAsync();
    virtual void OnAfterRender(bool firstRender);
    virtual Runtime::Task<> OnAfterRenderAsync(bool firstRender);
    // Consulted by StateHasChanged after the first render; false skips the render.
    virtual bool ShouldRender();
    virtual void Dispose();
    virtual Runtime::Task<> DisposeAsync();

    // Asks for a render. Calls made while a render cycle is running (event handlers, lifecycle
    // methods) are coalesced into one render at its end; a call from other work renders at once.
    // From another thread it is posted to the dispatcher without touching the component's state.
    void StateHasChanged();

    // The valueless attribute this component's own elements carry so its styles reach only them.
    void SetStyleScope(std::string attributeName) { styleScope_ = std::move(attributeName); }

    // An event callback that runs `function` as an event handler of this component.
    template <class T = void, class F>
    EventCallback<T> Callback(F&& function) {
        return EventCallback<T>(WeakReceiver(), std::forward<F>(function));
    }
    template <class C, class A>
    EventCallback<std::remove_cvref_t<A>> Callback(Runtime::Task<> (C::*method)(A)) {
        C* self = static_cast<C*>(this);
        return EventCallback<std::remove_cvref_t<A>>(
            WeakReceiver(),
            [self, method](const std::remove_cvref_t<A>& a) { return (self->*method)(a); });
    }
    template <class C, class A>
    EventCallback<std::remove_cvref_t<A>> Callback(void (C::*method)(A)) {
        C* self = static_cast<C*>(this);
        return EventCallback<std::remove_cvref_t<A>>(
            WeakReceiver(),
            [self, method](const std::remove_cvref_t<A>& a) { (self->*method)(a); });
    }
    template <class C>
    EventCallback<> Callback(Runtime::Task<> (C::*method)()) {
        C* self = static_cast<C*>(this);
        return EventCallback<>(WeakReceiver(), [self, method] { return (self->*method)(); });
    }
    template <class C>
    EventCallback<> Callback(void (C::*method)()) {
        C* self = static_cast<C*>(this);
        return EventCallback<>(WeakReceiver(), [self, method] { (self->*method)(); });
    }

private:
    friend class ComponentState;
    friend class Renderer;
    friend void Detail::RegisterInjectedService(ComponentBase&, Detail::InjectedService&);

    std::weak_ptr<IHandleEvent> WeakReceiver();
    Runtime::Task<> InvokeOnDispatcher(std::function<Runtime::Task<>()> work);
    static Runtime::Task<> KeepAliveUntilDone(std::shared_ptr<ComponentBase> self,
                                              Runtime::Task<> work);
    static Runtime::Task<> RunEventHandler(std::shared_ptr<ComponentBase> self,
                                           std::function<Runtime::Task<>()> work);

    ComponentState* state_ = nullptr;
    // Set once when attached, before other threads can see the component; read from any thread.
    std::shared_ptr<Runtime::DispatcherLink> dispatcher_;
    bool disposed_ = false;
    std::string styleScope_;
    std::vector<Detail::InjectedService*> injectedServices_;
};

}  // namespace Velmora::Components

#include "components/ComponentCoroutines.h"
