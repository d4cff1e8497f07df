/*
 * Runs posted work on a fixed set of threads, taking items oldest first. Post queues under the
 * lock and wakes one worker, and workers run their item unlocked so others can queue and take
 * meanwhile. Destruction drains the queue before joining.
 */
#include "runtime/tasks/ThreadPool.h"

#include <algorithm>

namespace Velmora::Runtime {

ThreadPool::ThreadPool(unsigned threadCount) {
    threadCount = std::max(1u, threadCount);
    for (unsigned i = 0; i < threadCount; ++i) threads_.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

ThreadPool& ThreadPool::Shared() {
    static auto* pool = new ThreadPool(std::max(4u, std::thread::hardware_concurrency()));
    return *pool;
}

void ThreadPool::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void ThreadPool::Work() {
    while (true) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Empty here means stopping, as the wait otherwise ends only with work queued.
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // An exception escaping `work` would terminate the process; RunAsync catches its own.
        work();
    }
}

}  // namespace Velmora::Runtime
