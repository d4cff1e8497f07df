#pragma once

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Runtime {

// Completes after `delay`: on the current dispatcher's timer when there is one (so a test's
// manual clock drives it), else on the shared timer thread. Cancelling `token` ends it early
// with TaskCanceledException.
Task<> Delay(std::chrono::milliseconds delay, CancellationToken token = {});

// Completes when every task has; then rethrows the first failure in the order given.
Task<> WhenAll(std::vector<Task<>> tasks);

template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::exception_ptr firstFailure;
    std::vector<T> results;
    results.reserve(tasks.size());
    for (auto& task : tasks) {
        try {
            results.push_back(co_await task);
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
    co_return results;
}

// Completes with the first of `tasks` to complete (successfully or not).
template <class T>
Task<Task<T>> WhenAny(std::vector<Task<T>> tasks) {
    if (tasks.empty()) throw std::invalid_argument("WhenAny needs at least one task");
    TaskCompletionSource<Task<T>> first;
    for (const auto& task : tasks) {
        // A weak reference: a task that never completes must not keep itself alive.
        std::weak_ptr<Detail::TaskState<T>> weak = task.State();
        task.OnCompleted([first, weak]() mutable {
            if (auto state = weak.lock()) first.TrySetResult(Task<T>(std::move(state)));
        });
    }
    co_return co_await first.Task();
}

// Awaitable that gives the current dispatcher a chance to run other work before continuing.
struct YieldAwaitable {
    bool await_ready() const noexcept { return Dispatcher::Current() == nullptr; }
    void await_suspend(std::coroutine_handle<> handle) const {
        Dispatcher::Current()->Post([handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

inline YieldAwaitable Yield() {
    return {};
}

}  // namespace Velmora::Runtime
