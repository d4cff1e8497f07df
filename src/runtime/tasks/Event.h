#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "runtime/tasks/EventSubscription.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Runtime {

// A multicast notification. Handlers are added and removed one by one from any thread; a raise
// calls the handlers present when it started, skipping any removed meanwhile (so a subscriber
// may unsubscribe and die during a raise). A handler's exception reaches the raiser.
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
            if (!entry->active.load()) continue;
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
            if (!entry->active.load()) continue;
            if (entry->handler) {
                entry->handler(args...);
            } else {
                co_await entry->asyncHandler(args...);
            }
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
        std::atomic<bool> active{true};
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
            removed->active.store(false);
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
