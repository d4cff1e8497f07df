#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "runtime/tasks/Task.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Runtime {

// Worker threads for blocking work (file I/O, crypto, SQLite). The task RunAsync returns
// resumes its awaiter on the awaiter's dispatcher.
class ThreadPool {
public:
    explicit ThreadPool(unsigned threadCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The process-wide pool (never destroyed, so work may still finish during shutdown).
    static ThreadPool& Shared();

    void Post(std::function<void()> work);

    // The work item completes the state without being one of its readers, so an awaiter that
    // gives its task up gets the value moved (see TaskReader).
    template <class F, class R = std::invoke_result_t<F>>
    Task<R> RunAsync(F work) {
        auto state = std::make_shared<Detail::TaskState<R>>();
        Post([state, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    work();
                    state->TrySetResult();
                } else {
                    state->TrySetResult(work());
                }
            } catch (...) {
                state->TrySetException(std::current_exception());
            }
        });
        return Task<R>(std::move(state));
    }

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace Velmora::Runtime
