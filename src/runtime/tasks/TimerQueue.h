#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace Velmora::Runtime {

// One background thread that runs callbacks when their time comes. Used for time-outs and delays
// where no dispatcher is current; callbacks must be short and must not block.
class TimerQueue {
public:
    static TimerQueue& Shared();

    TimerQueue();
    ~TimerQueue();
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    void Schedule(std::chrono::milliseconds delay, std::function<void()> callback);

private:
    using Clock = std::chrono::steady_clock;
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> timers_;
    std::uint64_t sequence_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace Velmora::Runtime
