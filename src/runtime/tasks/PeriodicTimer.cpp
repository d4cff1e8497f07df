/*
 * Repeats a callback as a chain of one-shot delayed posts, each made after the tick before it has
 * returned. A chain carries the generation it began with, so Start and Stop end an older one by
 * raising the counter and leave its pending post to do nothing.
 */
#include "runtime/tasks/PeriodicTimer.h"

#include <atomic>

namespace Velmora::Runtime {

struct PeriodicTimer::State {
    State(Dispatcher& d, std::function<void()> t) : dispatcher(d), tick(std::move(t)) {}
    Dispatcher& dispatcher;
    std::function<void()> tick;
    std::chrono::milliseconds period{0};
    // Each Start gets a new generation; callbacks of an older one do nothing.
    std::atomic<unsigned> generation{0};
    std::atomic<bool> running{false};
};

PeriodicTimer::PeriodicTimer(Dispatcher& dispatcher, std::function<void()> tick)
    : state_(std::make_shared<State>(dispatcher, std::move(tick))) {}

PeriodicTimer::~PeriodicTimer() {
    Stop();
}

void PeriodicTimer::Start(std::chrono::milliseconds firstTick, std::chrono::milliseconds period) {
    unsigned generation = ++state_->generation;
    state_->period = period;
    state_->running = true;
    Schedule(state_, firstTick, generation);
}

void PeriodicTimer::Stop() {
    ++state_->generation;
    state_->running = false;
}

bool PeriodicTimer::IsRunning() const {
    return state_->running;
}

void PeriodicTimer::Schedule(const std::shared_ptr<State>& state, std::chrono::milliseconds delay,
                             unsigned generation) {
    std::weak_ptr<State> weak = state;
    state->dispatcher.PostAfter(delay, [weak, generation] {
        // Holds the state for the whole tick, even if the tick destroys the timer.
        auto current = weak.lock();
        if (!current || current->generation != generation) return;
        current->tick();
        // The period counts from the end of the tick: with 100 ms and a tick taking 30, ticks
        // start at least 130 ms apart.
        if (current->generation == generation) Schedule(current, current->period, generation);
    });
}

}  // namespace Velmora::Runtime
