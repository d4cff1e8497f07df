/*
 * Connects tokens and registrations to a shared cancellation state that stores callbacks under
 * rising ids. Cancelling sets a flag once and then drains the callbacks, unlocking the mutex
 * around each call so that a callback may register, remove or query. Id 0 stands for no
 * registration, which makes resetting an empty or moved-from one harmless.
 */
#include "runtime/tasks/CancellationToken.h"

#include "runtime/tasks/CancellationState.h"
#include "runtime/tasks/OperationCanceledException.h"

namespace Velmora::Runtime {

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {
    other.id_ = 0;
}

CancellationRegistration& CancellationRegistration::operator=(
    CancellationRegistration&& other) noexcept {
    if (this != &other) {
        // The callback held so far must be unregistered before its id is overwritten, or nothing
        // could remove it later.
        Reset();
        state_ = std::move(other.state_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void CancellationRegistration::Reset() {
    if (id_ == 0) return;
    if (auto state = state_.lock()) state->Remove(id_);
    state_.reset();
    id_ = 0;
}

bool CancellationToken::IsCancellationRequested() const {
    return state_ && state_->IsCancellationRequested();
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!state_) return {};
    std::uint64_t id = state_->Add(std::move(callback));
    if (id == 0) return {};
    return CancellationRegistration(state_, id);
}

namespace Detail {

bool CancellationState::IsCancellationRequested() const {
    std::lock_guard lock(mutex_);
    return canceled_;
}

std::uint64_t CancellationState::Add(std::function<void()> callback) {
    {
        std::lock_guard lock(mutex_);
        if (!canceled_) {
            std::uint64_t id = nextId_++;
            callbacks_.emplace(id, std::move(callback));
            return id;
        }
    }
    // Runs unlocked, because the callback may use this same state.
    callback();
    return 0;
}

void CancellationState::Remove(std::uint64_t id) {
    std::unique_lock lock(mutex_);
    if (callbacks_.erase(id) != 0) return;
    // The cancelling thread must not wait for itself: it would block the callback it is running,
    // and the wait would never end.
    if (runningOn_ == std::this_thread::get_id()) return;
    // Ends at once when the callback finished earlier, since runningId_ then holds 0 or another
    // id.
    callbackDone_.wait(lock, [&] { return runningId_ != id; });
}

void CancellationState::Cancel() {
    std::unique_lock lock(mutex_);
    if (canceled_) return;
    canceled_ = true;
    runningOn_ = std::this_thread::get_id();
    std::exception_ptr firstFailure;
    // Ids 1, 2 and 3 run as 3, 2, 1. The loop ends because Add stores nothing once canceled_ is
    // set.
    while (!callbacks_.empty()) {
        auto newest = std::prev(callbacks_.end());
        runningId_ = newest->first;
        auto callback = std::move(newest->second);
        callbacks_.erase(newest);
        lock.unlock();
        try {
            callback();
        } catch (...) {
            // A throwing callback does not stop the others; the first exception is rethrown after
            // the last callback and later ones are dropped.
            if (!firstFailure) firstFailure = std::current_exception();
        }
        // Frees the captures while runningId_ is still set, so a Remove waiting on another thread
        // returns only after they are gone, and unlocked, as their destructors may use this state.
        callback = nullptr;
        lock.lock();
        runningId_ = 0;
        callbackDone_.notify_all();
    }
    runningOn_ = {};
    lock.unlock();
    if (firstFailure) std::rethrow_exception(firstFailure);
}

void CancellationState::KeepAlive(CancellationRegistration registration) {
    std::lock_guard lock(mutex_);
    parentRegistrations_.push_back(std::move(registration));
}

}  // namespace Detail

}  // namespace Velmora::Runtime
