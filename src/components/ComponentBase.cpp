/*
 * Supplies the default, empty lifecycle hooks and the routes by which work reaches a component:
 * render requests, event handlers and invoked functions. A call from another thread is posted with
 * a weak reference and looks at the component's state only once it runs on the dispatcher. Work
 * that suspends holds a strong reference until its task ends. What a handler or invoked function
 * throws ends up in the returned task.
 */
#include "components/ComponentBase.h"

#include "components/ComponentState.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Components {

using Runtime::Task;

namespace Detail {

void RegisterInjectedService(ComponentBase& owner, InjectedService& service) {
    owner.injectedServices_.push_back(&service);
}

}  // namespace Detail

ComponentBase::ComponentBase() = default;
ComponentBase::~ComponentBase() = default;

void ComponentBase::BuildRenderTree(RenderTreeBuilder&) {}
void ComponentBase::OnInitialized() {}
Task<> ComponentBase::OnInitializedAsync() {
    return Runtime::CompletedTask();
}
void ComponentBase::OnParametersSet() {}
Task<> ComponentBase::OnParametersSetAsync() {
    return Runtime::CompletedTask();
}
void ComponentBase::OnAfterRender(bool) {}
Task<> ComponentBase::OnAfterRenderAsync(bool) {
    return Runtime::CompletedTask();
}
bool ComponentBase::ShouldRender() {
    return true;
}
void ComponentBase::Dispose() {}
Task<> ComponentBase::DisposeAsync() {
    return Runtime::CompletedTask();
}

void ComponentBase::StateHasChanged() {
    // The renderer's thread writes state_ and disposed_: another thread only posts.
    if (dispatcher_ && !dispatcher_->IsCurrentThread()) {
        dispatcher_->Post([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->StateHasChanged();
        });
        return;
    }
    // state_ is null until the component is attached and again once its ComponentState is
    // destroyed, so a request at either time is dropped.
    if (!state_ || disposed_) return;
    state_->RequestRender();
}

ComponentBase* ComponentBase::ParentComponent() const {
    if (!state_ || !state_->Parent()) return nullptr;
    return &state_->Parent()->Component();
}

std::weak_ptr<IHandleEvent> ComponentBase::WeakReceiver() {
    std::weak_ptr<ComponentBase> self = weak_from_this();
    // Locking first means a component that no shared_ptr owns, as during its constructor, yields
    // an empty receiver instead of an exception.
    if (auto locked = self.lock()) return std::shared_ptr<IHandleEvent>(locked);
    return {};
}

Task<> ComponentBase::HandleEventAsync(std::function<Task<>()> work) {
    if (disposed_) return Runtime::CompletedTask();
    return RunEventHandler(shared_from_this(), std::move(work));
}

// A handler that finishes at once asks for one render. One that suspends asks for a render at that
// point, to show the interim state, and for another when it ends, even by failing.
Task<> ComponentBase::RunEventHandler(std::shared_ptr<ComponentBase> self,
                                      std::function<Task<>()> work) {
    Task<> task;
    try {
        task = work();
    } catch (...) {
        // A throw before the first suspension becomes a completed, failed task, so it still passes
        // through the render request below.
        task = Runtime::FromException<void>(std::current_exception());
    }
    if (!task.IsCompleted()) {
        self->StateHasChanged();
        try {
            co_await task;
        } catch (...) {
            self->StateHasChanged();
            throw;
        }
    }
    self->StateHasChanged();
    // Comes after the render request, so passing on a failure cannot skip it.
    task.Result();
}

// The coroutine's frame owns the self parameter, which keeps the component alive while the work is
// awaited.
Task<> ComponentBase::KeepAliveUntilDone(std::shared_ptr<ComponentBase> self, Task<> work) {
    co_await work;
    (void)self;
}

Task<> ComponentBase::InvokeOnDispatcher(std::function<Task<>()> work) {
    if (!dispatcher_ || dispatcher_->IsCurrentThread()) {
        if (disposed_) return Runtime::CompletedTask();
        Task<> task;
        try {
            task = work();
        } catch (...) {
            return Runtime::FromException<void>(std::current_exception());
        }
        if (task.IsCompleted()) return task;
        // Locking the weak pointer gives null for a component without a shared owner, where
        // shared_from_this would throw.
        return KeepAliveUntilDone(weak_from_this().lock(), std::move(task));
    }
    Runtime::TaskCompletionSource<> completion;
    const bool posted =
        dispatcher_->Post([weak = weak_from_this(), work = std::move(work), completion]() mutable {
            auto self = weak.lock();
            // Disposal may have happened between posting and running, so it is checked here, and
            // the task is completed so that its awaiter does not wait forever.
            if (!self || self->disposed_) {
                completion.TrySetResult();
                return;
            }
            Task<> task;
            try {
                task = work();
            } catch (...) {
                completion.TrySetException(std::current_exception());
                return;
            }
            // Capturing self keeps the component alive until the work's task completes and its
            // outcome is copied to the caller's task.
            task.OnCompleted([task, completion, self]() mutable {
                if (auto failure = task.Exception()) {
                    completion.TrySetException(failure);
                } else {
                    completion.TrySetResult();
                }
            });
        });
    // The renderer's dispatcher is gone, and with it the component's renderer: as if disposed.
    if (!posted) completion.TrySetResult();
    return completion.Task();
}

}  // namespace Velmora::Components
