/*
 * Runs callbacks on a single thread in order of deadline. Schedule inserts into a sorted map and
 * wakes the thread, which sleeps until the first deadline and then calls that entry unlocked.
 * Timers still pending at destruction are dropped.
 */
#include "runtime/tasks/TimerQueue.h"

#include "runtime/tasks/SaturatingDeadline.h"

namespace Velmora::Runtime {

TimerQueue& TimerQueue::Shared() {
    // Never destroyed: callbacks may still be scheduled while static objects are torn down.
    static auto* queue = new TimerQueue();
    return *queue;
}

TimerQueue::TimerQueue() : thread_([this] { Run(); }) {}

TimerQueue::~TimerQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TimerQueue::Schedule(std::chrono::milliseconds delay, std::function<void()> callback) {
    {
        std::lock_guard lock(mutex_);
        // The sequence number orders equal deadlines by when they were scheduled.
        timers_.emplace(std::make_pair(SaturatingDeadline(Clock::now(), delay), sequence_++),
                        std::move(callback));
    }
    wake_.notify_all();
}

void TimerQueue::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (timers_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto next = timers_.begin();
        if (next->first.first > Clock::now()) {
            wake_.wait_until(lock, next->first.first);
            // Looks again after waking, as an earlier timer or a stop may have arrived.
            continue;
        }
        auto callback = std::move(next->second);
        timers_.erase(next);
        // Lets the callback call Schedule, which takes the same mutex.
        lock.unlock();
        callback();
        lock.lock();
    }
}

}  // namespace Velmora::Runtime
