#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "runtime/tasks/Task.h"
#include "runtime/tasks/TaskCanceledException.h"

namespace Velmora::Runtime {

// The producer side of a task completed by hand. Copies share the same task.
template <class T = void>
class TaskCompletionSource {
public:
    // With `runContinuationsAsynchronously`, awaiters are always posted to their dispatcher (to
    // the thread pool when they have none) instead of resuming inside the call that completes
    // the task.
    explicit TaskCompletionSource(bool runContinuationsAsynchronously = false)
        : state_(std::make_shared<Detail::TaskState<T>>(runContinuationsAsynchronously)) {}

    Velmora::Runtime::Task<T> Task() const { return Velmora::Runtime::Task<T>(state_.State()); }

    template <class... U>
    bool TrySetResult(U&&... value) {
        return state_->TrySetResult(std::forward<U>(value)...);
    }
    template <class... U>
    void SetResult(U&&... value) {
        if (!TrySetResult(std::forward<U>(value)...)) ThrowAlreadyCompleted();
    }

    bool TrySetException(std::exception_ptr exception) {
        return state_->TrySetException(std::move(exception));
    }
    void SetException(std::exception_ptr exception) {
        if (!TrySetException(std::move(exception))) ThrowAlreadyCompleted();
    }

    bool TrySetCanceled() {
        return TrySetException(std::make_exception_ptr(TaskCanceledException()));
    }
    void SetCanceled() {
        if (!TrySetCanceled()) ThrowAlreadyCompleted();
    }

private:
    [[noreturn]] static void ThrowAlreadyCompleted() {
        throw std::logic_error("The task has already been completed.");
    }

    // A reader: a source can hand out tasks at any time.
    Detail::TaskReader<T> state_;
};

}  // namespace Velmora::Runtime
