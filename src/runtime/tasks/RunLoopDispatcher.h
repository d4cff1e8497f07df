#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "runtime/tasks/Dispatcher.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Runtime {

// A dispatcher that runs on the thread that created it, for tests, tools and the dev server.
// It becomes that thread's current dispatcher for its lifetime, so tasks started before
// RunUntilComplete already resume on it. With a manual clock, delayed work runs only as time is
// advanced (and, when nothing else can happen, the clock jumps to the next timer). Delayed work
// whose time the clock cannot count runs never. Destroying the loop first runs the work that is
// ready (its continuations would otherwise never resume and their frames would leak); delayed
// work not yet due is dropped, and so is work posted from other threads once it is gone.
class RunLoopDispatcher : public Dispatcher {
public:
    using Clock = std::chrono::steady_clock;

    RunLoopDispatcher();
    ~RunLoopDispatcher() override;
    RunLoopDispatcher(const RunLoopDispatcher&) = delete;
    RunLoopDispatcher& operator=(const RunLoopDispatcher&) = delete;

    void Post(std::function<void()> work) override;
    void PostAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
    bool IsCurrentThread() const override;

    void UseManualClock();
    void AdvanceTime(std::chrono::milliseconds amount);
    Clock::time_point Now() const;

    // Runs work that is ready now (and timers already due) until there is none left.
    void RunUntilIdle();
    // The same for destructors: a failure of the work is reported as unobserved, not thrown.
    void RunUntilIdleNoThrow() noexcept;
    // Runs the loop for `duration` (of the manual clock when it is in use).
    void RunFor(std::chrono::milliseconds duration);

    // Runs the loop until `task` completes; returns its value or rethrows its exception. Gives up
    // with std::runtime_error when `timeout` of real time passes first.
    template <class T>
    T RunUntilComplete(const Task<T>& task,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // A task completed on another thread with no awaiter here must still wake the loop (if
        // the loop still exists by then: the wait may have given up).
        task.OnCompleted([link = Link()] { link->Post([] {}); });
        while (!task.IsCompleted()) {
            if (!RunOneOrWait(deadline))
                throw std::runtime_error("RunUntilComplete: the task did not complete in time");
        }
        return task.State()->TakeResult();
    }

    std::size_t PendingCount() const;

private:
    bool RunOneReady();
    // Runs one item, waiting for one if needed; false when the real-time deadline passed.
    bool RunOneOrWait(std::chrono::steady_clock::time_point deadline);
    bool PopReady(std::function<void()>& work);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> ready_;
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> timers_;
    std::uint64_t sequence_ = 0;
    bool manualClock_ = false;
    Clock::time_point manualNow_{};
    std::thread::id owner_;
    Dispatcher::Scope scope_;
};

}  // namespace Velmora::Runtime
