#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace Velmora::Runtime::Testing {

// A callback that a test holds in progress on another thread: the callback calls Hold(), which
// signals that it started and returns only once the test releases it.
class HeldCall {
public:
    void Hold() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }

    // Runs `remove` on a third thread while the held call is in progress, then releases the
    // call. True when `remove` returned before the call ended (it is given 200 ms to do so).
    bool RemovalReturnsDuringTheCall(const std::function<void()>& remove) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return entered_; });
        }
        std::promise<void> removed;
        std::thread remover([&] {
            remove();
            removed.set_value();
        });
        const bool early = removed.get_future().wait_for(std::chrono::milliseconds(200)) ==
                           std::future_status::ready;
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        remover.join();
        return early;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

}  // namespace Velmora::Runtime::Testing
