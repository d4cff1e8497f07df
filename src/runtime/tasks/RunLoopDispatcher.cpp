/*
 * Keeps two queues under one mutex: ready work in posting order, and timers sorted by due time.
 * Posting wakes the loop; the Run methods take one item at a time through PopReady and run it with
 * the mutex released, so that work can post more. Time comes from the steady clock or, after
 * UseManualClock, from a stored value that moves on when AdvanceTime or an idle RunOneOrWait sets
 * it.
 */
#include "runtime/tasks/RunLoopDispatcher.h"

#include <exception>

#include "runtime/tasks/SaturatingDeadline.h"

namespace Velmora::Runtime {

RunLoopDispatcher::RunLoopDispatcher() : owner_(std::this_thread::get_id()), scope_(this) {}

RunLoopDispatcher::~RunLoopDispatcher() {
    RunUntilIdleNoThrow();
    Disconnect();
    // What other threads posted before the link was cut.
    RunUntilIdleNoThrow();
}

void RunLoopDispatcher::RunUntilIdleNoThrow() noexcept {
    // A failed item has already left its queue, so going round again carries on with the rest
    // instead of repeating it.
    while (true) {
        try {
            RunUntilIdle();
            return;
        } catch (...) {
            ReportUnobservedTaskException("work run on a run loop that is being torn down",
                                          std::current_exception());
        }
    }
}

void RunLoopDispatcher::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(work));
    }
    wake_.notify_all();
}

void RunLoopDispatcher::PostAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        Clock::time_point now = manualClock_ ? manualNow_ : Clock::now();
        // The sequence number is the second part of the key, so timers due at the same moment run
        // in the order they were posted.
        timers_.emplace(std::make_pair(SaturatingDeadline(now, delay), sequence_++),
                        std::move(work));
    }
    wake_.notify_all();
}

bool RunLoopDispatcher::IsCurrentThread() const {
    return std::this_thread::get_id() == owner_;
}

void RunLoopDispatcher::UseManualClock() {
    std::lock_guard lock(mutex_);
    manualClock_ = true;
    manualNow_ = Clock::now();
}

RunLoopDispatcher::Clock::time_point RunLoopDispatcher::Now() const {
    std::lock_guard lock(mutex_);
    return manualClock_ ? manualNow_ : Clock::now();
}

void RunLoopDispatcher::AdvanceTime(std::chrono::milliseconds amount) {
    Clock::time_point target;
    {
        std::lock_guard lock(mutex_);
        target = SaturatingDeadline(manualNow_, amount);
    }
    while (true) {
        RunUntilIdle();
        std::lock_guard lock(mutex_);
        if (timers_.empty() || timers_.begin()->first.first > target) {
            manualNow_ = target;
            break;
        }
        // Steps to each due time in turn, so that work sees the time it was set for. With a timer
        // at 10 ms that posts another 10 ms on, advancing by 25 runs them at 10 and 20, then
        // leaves the clock at 25.
        manualNow_ = timers_.begin()->first.first;
    }
    RunUntilIdle();
}

void RunLoopDispatcher::RunUntilIdle() {
    while (RunOneReady()) {
    }
}

void RunLoopDispatcher::RunFor(std::chrono::milliseconds duration) {
    if (manualClock_) {
        AdvanceTime(duration);
        return;
    }
    auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        if (RunOneReady()) continue;
        std::unique_lock lock(mutex_);
        auto until = end;
        if (!timers_.empty() && timers_.begin()->first.first < until)
            until = timers_.begin()->first.first;
        wake_.wait_until(lock, until, [this] { return !ready_.empty(); });
    }
    RunUntilIdle();
}

std::size_t RunLoopDispatcher::PendingCount() const {
    std::lock_guard lock(mutex_);
    return ready_.size() + timers_.size();
}

bool RunLoopDispatcher::PopReady(std::function<void()>& work) {
    std::lock_guard lock(mutex_);
    // Ready work goes before timers, even overdue ones.
    if (!ready_.empty()) {
        work = std::move(ready_.front());
        ready_.pop_front();
        return true;
    }
    Clock::time_point now = manualClock_ ? manualNow_ : Clock::now();
    if (!timers_.empty() && timers_.begin()->first.first <= now) {
        work = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        return true;
    }
    return false;
}

bool RunLoopDispatcher::RunOneReady() {
    std::function<void()> work;
    if (!PopReady(work)) return false;
    work();
    return true;
}

bool RunLoopDispatcher::RunOneOrWait(std::chrono::steady_clock::time_point deadline) {
    if (RunOneReady()) return true;
    std::unique_lock lock(mutex_);
    if (manualClock_ && ready_.empty() && !timers_.empty() &&
        timers_.begin()->first.first != Clock::time_point::max()) {
        // Nothing else can make progress on this thread: let the fake time run to the next timer.
        manualNow_ = std::max(manualNow_, timers_.begin()->first.first);
        // Nothing has run yet: the caller's next round pops the timer that has just fallen due.
        return true;
    }
    auto until = deadline;
    if (!manualClock_ && !timers_.empty() && timers_.begin()->first.first < until)
        until = timers_.begin()->first.first;
    wake_.wait_until(lock, until, [this] { return !ready_.empty(); });
    // True can also mean that the wait for a timer ended with nothing run, so the caller must
    // check its condition and call again.
    return std::chrono::steady_clock::now() < deadline || !ready_.empty();
}

}  // namespace Velmora::Runtime
