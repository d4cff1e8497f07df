#pragma once

#include <functional>
#include <utility>

namespace Velmora::Runtime {

// Removes an event handler when destroyed or reset; keep it as a member of the subscriber so
// the handler never outlives its owner. Move-only.
class EventSubscription {
public:
    EventSubscription() = default;
    explicit EventSubscription(std::function<void()> unsubscribe)
        : unsubscribe_(std::move(unsubscribe)) {}
    EventSubscription(EventSubscription&& other) noexcept
        : unsubscribe_(std::exchange(other.unsubscribe_, nullptr)) {}
    EventSubscription& operator=(EventSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            unsubscribe_ = std::exchange(other.unsubscribe_, nullptr);
        }
        return *this;
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription() { Reset(); }

    void Reset() {
        if (auto unsubscribe = std::exchange(unsubscribe_, nullptr)) unsubscribe();
    }
    explicit operator bool() const { return static_cast<bool>(unsubscribe_); }

private:
    std::function<void()> unsubscribe_;
};

}  // namespace Velmora::Runtime
