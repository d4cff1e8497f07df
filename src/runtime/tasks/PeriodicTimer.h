#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Runtime {

// Calls `tick` on a dispatcher: first after `firstTick`, then every `period`. Stop (or
// destruction) ends it, also from inside a tick; a later Start begins afresh.
class PeriodicTimer {
public:
    PeriodicTimer(Dispatcher& dispatcher, std::function<void()> tick);
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    void Start(std::chrono::milliseconds firstTick, std::chrono::milliseconds period);
    void Stop();
    bool IsRunning() const;

private:
    struct State;
    static void Schedule(const std::shared_ptr<State>& state, std::chrono::milliseconds delay,
                         unsigned generation);
    std::shared_ptr<State> state_;
};

}  // namespace Velmora::Runtime
