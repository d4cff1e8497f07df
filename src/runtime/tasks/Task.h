#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/tasks/AsyncLocal.h"
#include "runtime/tasks/Dispatcher.h"
#include "runtime/tasks/TaskReader.h"
#include "runtime/tasks/TaskState.h"

namespace Velmora::Runtime {

template <class T = void>
class Task;

namespace Detail {

// Destroys the finished coroutine frame first, then completes the task: awaiters resume only
// after the coroutine's locals (locks, guards) are gone.
template <class T>
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> handle) const noexcept {
        std::shared_ptr<TaskState<T>> state = std::move(handle.promise().state);
        AsyncContext::Snapshot callerContext = std::move(handle.promise().callerContext);
        handle.destroy();
        AsyncContext::Restore(std::move(callerContext));
        state->MarkCompleted();
    }
    void await_resume() const noexcept {}
};

template <class T>
struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    // The context of the code that started the coroutine, handed back to it when the coroutine
    // first suspends or ends.
    AsyncContext::Snapshot callerContext = AsyncContext::Current();

    Task<T> get_return_object();
    // Tasks start eagerly and run synchronously until their first suspension.
    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter<T> final_suspend() const noexcept { return {}; }
    void unhandled_exception() { state->StoreException(std::current_exception()); }
};

template <class T>
struct Promise : PromiseBase<T> {
    template <class U = T>
    void return_value(U&& value) {
        this->state->StoreResult(std::forward<U>(value));
    }
};

template <>
struct Promise<void> : PromiseBase<void> {
    void return_void() const noexcept {}
};

template <class T>
class TaskAwaiter {
public:
    TaskAwaiter(TaskReader<T> state, bool continueOnCapturedDispatcher)
        : state_(std::move(state)), continueOnCapturedDispatcher_(continueOnCapturedDispatcher) {}

    bool await_ready() const noexcept { return state_->IsCompleted(); }
    // The awaiting coroutine resumes under the async context it had; its caller gets its own
    // context back while it waits.
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> awaiting) {
        auto link = continueOnCapturedDispatcher_ ? Dispatcher::CurrentLink() : nullptr;
        AsyncContext::Snapshot flowing = AsyncContext::Current();
        AsyncContext::Snapshot callers = flowing;
        if constexpr (requires { awaiting.promise().callerContext; }) {
            callers = awaiting.promise().callerContext;  // read before the frame may resume
        }
        const bool suspended = state_->TryAddContinuation(
            [awaiting, flowing = std::move(flowing)] {
                AsyncContext::Scope scope(flowing);
                awaiting.resume();
            },
            std::move(link));
        if (suspended) AsyncContext::Restore(std::move(callers));
        return suspended;
    }
    // Each awaiter gets a copy of the value, unless it holds the task's only reader (the task
    // was awaited as `co_await std::move(task)` and nothing else can read it): then the value
    // is moved out.
    T await_resume() {
        if constexpr (!std::is_void_v<T>) {
            if (state_.IsOnlyReader()) return state_->MoveResult();
        }
        return state_->TakeResult();
    }

private:
    TaskReader<T> state_;
    bool continueOnCapturedDispatcher_;
};

template <class T>
class ConfiguredTaskAwaitable {
public:
    ConfiguredTaskAwaitable(TaskReader<T> state, bool continueOnCaptured)
        : state_(std::move(state)), continueOnCaptured_(continueOnCaptured) {}
    TaskAwaiter<T> operator co_await() const& { return {state_, continueOnCaptured_}; }
    TaskAwaiter<T> operator co_await() && { return {std::move(state_), continueOnCaptured_}; }

private:
    TaskReader<T> state_;
    bool continueOnCaptured_;
};

}  // namespace Detail

// An eager, multi-awaiter task. The handle is a cheap shared reference to the task's state; a
// running coroutine owns its own frame, so dropping every handle never stops it.
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = Detail::Promise<T>;
    using ValueType = T;

    Task() = default;
    explicit Task(std::shared_ptr<Detail::TaskState<T>> state) : state_(std::move(state)) {}

    bool IsValid() const { return state_.State() != nullptr; }
    bool IsCompleted() const { return state_->IsCompleted(); }
    bool IsCompletedSuccessfully() const { return IsCompleted() && !state_->Exception(); }
    bool IsFaulted() const { return state_->IsFaulted(); }
    bool IsCanceled() const { return state_->IsCanceled(); }
    std::exception_ptr Exception() const { return state_->Exception(); }

    // The outcome of a completed task: its value, or its exception rethrown.
    decltype(auto) Result() const { return state_->Result(); }

    // Runs `callback` on the completing thread (at once when already completed).
    void OnCompleted(std::function<void()> callback) const {
        state_->OnCompleted(std::move(callback));
    }

    Detail::TaskAwaiter<T> operator co_await() const& { return {state_, true}; }
    // `co_await std::move(task)` gives the handle up: when no other handle can read the value,
    // the awaiter gets it moved instead of copied. The task is empty afterwards.
    Detail::TaskAwaiter<T> operator co_await() && { return {std::move(state_), true}; }

    // `co_await task.ConfigureAwait(false)` resumes on whatever thread completes the task.
    Detail::ConfiguredTaskAwaitable<T> ConfigureAwait(bool continueOnCapturedDispatcher) const& {
        return {state_, continueOnCapturedDispatcher};
    }
    Detail::ConfiguredTaskAwaitable<T> ConfigureAwait(bool continueOnCapturedDispatcher) && {
        return {std::move(state_), continueOnCapturedDispatcher};
    }

    template <class U = T>
    requires(!std::is_void_v<U>) static Task FromResult(U value) {
        auto state = std::make_shared<Detail::TaskState<T>>();
        state->TrySetResult(std::move(value));
        return Task(std::move(state));
    }

    static Task FromException(std::exception_ptr exception) {
        auto state = std::make_shared<Detail::TaskState<T>>();
        state->TrySetException(std::move(exception));
        return Task(std::move(state));
    }

    const std::shared_ptr<Detail::TaskState<T>>& State() const { return state_.State(); }

private:
    Detail::TaskReader<T> state_;
};

template <class T>
Task<T> Detail::PromiseBase<T>::get_return_object() {
    return Task<T>(state);
}

// A task that has already completed successfully.
Task<> CompletedTask();

template <class T>
Task<T> FromException(std::exception_ptr exception) {
    return Task<T>::FromException(std::move(exception));
}

// A task that has already been cancelled.
template <class T = void>
Task<T> FromCanceled();

// Receives the failures of fire-and-forget work. The default writes one line to stderr; the
// logging library installs one that logs them.
using UnobservedTaskExceptionHandler =
    std::function<void(std::string_view what, std::exception_ptr exception)>;
void SetUnobservedTaskExceptionHandler(UnobservedTaskExceptionHandler handler);
void ReportUnobservedTaskException(std::string_view what, std::exception_ptr exception);

// Receives work that was let go while it ran although it must not be (see
// TaskStateBase::WatchForLoss): `owner` is the demangled name of the type it belongs to. The
// default writes the owner and the stack to stderr and aborts, so that a test run fails where it
// happened. Returns the handler it replaces.
using LostTaskHandler = std::function<void(std::string_view owner)>;
LostTaskHandler SetLostTaskHandler(LostTaskHandler handler);

// Lets `task` run on without an awaiter; a failure (not a cancellation) is reported through the
// unobserved-exception handler with `what` naming the work. Work watched for loss (a
// component's own coroutine) must not be let go this way while it runs: see
// ComponentBase::RunDetached.
template <class T>
void FireAndForget(const Task<T>& task, std::string what) {
    task.State()->ReportIfRunning();
    task.OnCompleted([state = task.State(), what = std::move(what)] {
        if (state->IsFaulted()) ReportUnobservedTaskException(what, state->Exception());
    });
}

}  // namespace Velmora::Runtime

#include "runtime/tasks/TaskCanceledException.h"

template <class T>
Velmora::Runtime::Task<T> Velmora::Runtime::FromCanceled() {
    return Task<T>::FromException(std::make_exception_ptr(TaskCanceledException()));
}
