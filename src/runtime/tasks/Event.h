#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "runtime/tasks/EventHandlerGate.h"
#include "runtime/tasks/EventSubscription.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Runtime {

// A multicast notification. Handlers are added and removed one by one from any thread; a raise
// calls the handlers present when it started, skipping any removed meanwhile. Unsubscribing
// waits for a call of the handler running on another thread, so a subscriber may unsubscribe and
// die during a raise (from inside its own handler it does not wait: the handler must not touch
// the subscriber after unsubscribing). For an async handler that covers the call up to its first
// suspension; the rest is the subscriber's to stop. A handler's exception reaches the raiser.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using AsyncHandler = std::function<Task<>(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] EventSubscription Subscribe(Handler handler) {
        auto entry = std::make_shared<Entry>();
        entry->handler = std::move(handler);
        return Add(std::move(entry));
    }

    [[nodiscard]] EventSubscription SubscribeAsync(AsyncHandler handler) {
        auto entry = std::make_shared<Entry>();
        entry->asyncHandler = std::move(handler);
        return Add(std::move(entry));
    }

    // Calls every handler in order. An async handler runs on by itself after its first
    // suspension; a failure before that is rethrown here, a later one is logged.
    void Raise(Args... args) const {
        for (const auto& entry : Snapshot()) {
            EventHandlerGate::Call call(entry->gate);
            if (!call) continue;
            if (entry->handler) {
                entry->handler(args...);
            } else {
                Task<> task = entry->asyncHandler(args...);
                if (task.IsFaulted()) task.Result();
                FireAndForget(task, "event handler");
            }
        }
    }

    // Calls every handler in order, awaiting each async handler before the next.
    Task<> RaiseAsync(std::decay_t<Args>... args) const {
        auto entries = Snapshot();
        for (const auto& entry : entries) {
            Task<> task;
            {
                EventHandlerGate::Call call(entry->gate);
                if (!call) continue;
                if (entry->handler) {
                    entry->handler(args...);
                    continue;
                }
                task = entry->asyncHandler(args...);
            }
            co_await task;
        }
    }

    std::size_t HandlerCount() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries.size();
    }

private:
    struct Entry {
        Handler handler;
        AsyncHandler asyncHandler;
        EventHandlerGate gate;
    };
    struct State {
        std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };

    EventSubscription Add(std::shared_ptr<Entry> entry) {
        {
            std::lock_guard lock(state_->mutex);
            state_->entries.push_back(entry);
        }
        std::weak_ptr<State> weakState = state_;
        std::weak_ptr<Entry> weakEntry = entry;
        return EventSubscription([weakState, weakEntry] {
            auto removed = weakEntry.lock();
            if (!removed) return;
            removed->gate.Close();
            if (auto state = weakState.lock()) {
                std::lock_guard lock(state->mutex);
                std::erase(state->entries, removed);
            }
        });
    }

    std::vector<std::shared_ptr<Entry>> Snapshot() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries;
    }

    std::shared_ptr<State> state_;
};

}  // namespace Velmora::Runtime
