#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Velmora::Runtime {

namespace Detail {
class CancellationState;
}

// Unregisters a cancellation callback when destroyed (or reset). Move-only. Once Reset returns,
// the callback will not run and is not running: a call in progress on another thread is waited
// for (so the callback may use objects destroyed right after), except from inside the callback
// itself. Never reset it while holding a lock the callback takes.
class CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<Detail::CancellationState> state, std::uint64_t id)
        : state_(std::move(state)), id_(id) {}
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Reset(); }

    void Reset();

private:
    std::weak_ptr<Detail::CancellationState> state_;
    std::uint64_t id_ = 0;
};

// Observes a CancellationTokenSource. A default token can never be cancelled.
class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<Detail::CancellationState> state)
        : state_(std::move(state)) {}

    static CancellationToken None() { return {}; }

    bool CanBeCanceled() const { return state_ != nullptr; }
    bool IsCancellationRequested() const;
    // Throws OperationCanceledException when cancellation was requested.
    void ThrowIfCancellationRequested() const;

    // Runs `callback` when cancellation is requested (at once, on this thread, when it already
    // was). The callback runs on the thread that cancels.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

    bool operator==(const CancellationToken& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<Detail::CancellationState> state_;
};

}  // namespace Velmora::Runtime
