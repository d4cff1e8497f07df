/*
 * Grants slots from a counter and, once that is empty, queues waiters that Release completes in
 * order. One mutex guards both, and they are never both non-empty: Release raises the count only
 * when no waiter is left. Whoever takes a waiter out of the queue, Release or a cancellation
 * callback, is the one that completes it. Tasks and registrations are completed or reset outside
 * the mutex.
 */
#include "runtime/tasks/AsyncSemaphore.h"

#include <algorithm>
#include <vector>

#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Runtime {

struct AsyncSemaphore::Waiter {
    TaskCompletionSource<> completion{true};
    CancellationRegistration registration;
};

struct AsyncSemaphore::State {
    std::mutex mutex;
    int count;
    int maximum;
    std::deque<std::shared_ptr<Waiter>> waiters;

    // Removes a cancelled waiter; false when Release already took it.
    bool Remove(const std::shared_ptr<Waiter>& waiter) {
        std::lock_guard lock(mutex);
        auto it = std::find(waiters.begin(), waiters.end(), waiter);
        if (it == waiters.end()) return false;
        waiters.erase(it);
        return true;
    }
};

AsyncSemaphore::AsyncSemaphore(int initialCount, int maximumCount)
    : state_(std::make_shared<State>()) {
    if (initialCount < 0 || maximumCount <= 0 || initialCount > maximumCount)
        throw std::invalid_argument("AsyncSemaphore: invalid counts");
    state_->count = initialCount;
    state_->maximum = maximumCount;
}

Task<> AsyncSemaphore::WaitAsync(CancellationToken token) {
    if (token.IsCancellationRequested()) return FromCanceled();
    if (TryWait()) return CompletedTask();
    auto waiter = std::make_shared<Waiter>();
    // Registered before the waiter is published: Release resets the registration of a waiter
    // it takes, which must not race with its assignment here.
    if (token.CanBeCanceled()) {
        // Weak captures keep the token's callback from holding the waiter alive, and with it the
        // very registration that would remove that callback.
        std::weak_ptr<State> weakState = state_;
        std::weak_ptr<Waiter> weakWaiter = waiter;
        waiter->registration = token.Register([weakState, weakWaiter] {
            auto state = weakState.lock();
            auto cancelled = weakWaiter.lock();
            // Remove settles the race with Release under the mutex; if Release took the waiter
            // first, the slot is its own and the cancellation is ignored.
            if (state && cancelled && state->Remove(cancelled))
                cancelled->completion.TrySetCanceled();
        });
    }
    {
        std::lock_guard lock(state_->mutex);
        // A slot may have been freed since TryWait failed. Returning from this block unlocks the
        // mutex before the waiter is destroyed, which matters because its registration may wait
        // for a callback that needs the mutex.
        if (state_->count > 0 && state_->waiters.empty()) {
            --state_->count;
            return CompletedTask();
        }
        // A cancellation whose callback ran before the waiter was queued found nothing to remove.
        if (token.IsCancellationRequested()) return FromCanceled();
        state_->waiters.push_back(waiter);
    }
    return waiter->completion.Task();
}

bool AsyncSemaphore::TryWait() {
    std::lock_guard lock(state_->mutex);
    if (state_->count == 0 || !state_->waiters.empty()) return false;
    --state_->count;
    return true;
}

void AsyncSemaphore::Release(int count) {
    std::vector<std::shared_ptr<Waiter>> released;
    {
        std::lock_guard lock(state_->mutex);
        if (count <= 0)
            throw std::invalid_argument("AsyncSemaphore: release count must be positive");
        // Waiters absorb slots first, so only the remainder counts against the maximum. With count
        // 0, two waiters and a maximum of 3, releasing 5 gives 3 and passes, while 6 gives 4 and
        // throws before anything has changed.
        int freeSlots = state_->count + count - static_cast<int>(state_->waiters.size());
        if (freeSlots > state_->maximum) throw SemaphoreFullException();
        for (int i = 0; i < count; ++i) {
            if (state_->waiters.empty()) {
                ++state_->count;
            } else {
                released.push_back(std::move(state_->waiters.front()));
                state_->waiters.pop_front();
            }
        }
    }
    // Done after unlocking: Reset waits for a callback running on another thread, and that
    // callback locks the same mutex in Remove.
    for (auto& waiter : released) {
        waiter->registration.Reset();
        waiter->completion.TrySetResult();
    }
}

int AsyncSemaphore::CurrentCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

}  // namespace Velmora::Runtime
