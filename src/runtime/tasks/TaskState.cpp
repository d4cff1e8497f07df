/*
 * Settles the outcome of a task and passes control to whoever waits for it. A completer claims the
 * state through TryReserve, stores its outcome without the lock, and MarkCompleted then publishes
 * it with a release store that IsCompleted's acquire load pairs with. Waiters are swapped out
 * under the lock and run after its release, so they may call back into the same state.
 */
#include "runtime/tasks/TaskState.h"

#include "runtime/tasks/OperationCanceledException.h"
#include "runtime/tasks/ThreadPool.h"

namespace Velmora::Runtime::Detail {

namespace {
// The type behind an exception_ptr shows only on rethrow, which needs a non-null pointer. Types
// derived from OperationCanceledException count too.
bool IsCancellation(const std::exception_ptr& exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool IsCurrent(const std::shared_ptr<DispatcherLink>& link) {
    Dispatcher* current = Dispatcher::Current();
    return current != nullptr && current->Link() == link;
}
}  // namespace

bool TaskStateBase::TryAddContinuation(std::function<void()> resume,
                                       std::shared_ptr<DispatcherLink> link) {
    std::lock_guard lock(mutex_);
    // Check and push share the lock with MarkCompleted's store and swap: a waiter is either in the
    // swapped list or gets false and must carry on itself.
    if (completed_.load(std::memory_order_relaxed)) return false;
    observed_ = true;
    continuations_.push_back({std::move(resume), std::move(link), false});
    return true;
}

void TaskStateBase::OnCompleted(std::function<void()> callback) {
    {
        std::lock_guard lock(mutex_);
        if (!completed_.load(std::memory_order_relaxed)) {
            observed_ = true;
            continuations_.push_back({std::move(callback), nullptr, true});
            return;
        }
    }
    // Runs unlocked, since the mutex is not recursive and the callback may use this state.
    callback();
}

void TaskStateBase::CheckNotLost() const {
    bool lost = false;
    {
        std::lock_guard lock(mutex_);
        lost = !observed_ && !completed_.load(std::memory_order_relaxed);
    }
    if (lost) ReportLostTask(lossOwner_);
}

void TaskStateBase::ReportIfRunning() const {
    if (lossOwner_ != nullptr && !IsCompleted()) ReportLostTask(lossOwner_);
}

// The claim precedes completion: in between, a second setter already fails while IsCompleted is
// still false.
bool TaskStateBase::TryReserve() {
    std::lock_guard lock(mutex_);
    if (reserved_) return false;
    reserved_ = true;
    return true;
}

bool TaskStateBase::TrySetException(std::exception_ptr exception) {
    if (!TryReserve()) return false;
    StoreException(std::move(exception));
    MarkCompleted();
    return true;
}

void TaskStateBase::StoreException(std::exception_ptr exception) {
    // Must come before the move, which leaves `exception` empty.
    canceled_ = IsCancellation(exception);
    exception_ = std::move(exception);
}

void TaskStateBase::MarkCompleted() {
    std::vector<Continuation> continuations;
    {
        std::lock_guard lock(mutex_);
        // Coroutines arrive here without TryReserve, so the claim is made now to turn later
        // setters away.
        reserved_ = true;
        completed_.store(true, std::memory_order_release);
        continuations.swap(continuations_);
    }
    RunContinuations(std::move(continuations));
}

void TaskStateBase::RunContinuations(std::vector<Continuation> continuations) {
    for (auto& continuation : continuations) Run(continuation);
}

void TaskStateBase::Run(Continuation& continuation) const {
    if (continuation.onCompletingThread) {
        continuation.resume();
    } else if (continuation.link != nullptr) {
        if (runContinuationsAsynchronously_ || !IsCurrent(continuation.link)) {
            continuation.link->Post(std::move(continuation.resume));
        } else {
            continuation.resume();
        }
    } else if (runContinuationsAsynchronously_) {
        // Never inside the completing call, also without a dispatcher: resuming there would
        // nest one call per waiter when each resumed waiter completes the next.
        ThreadPool::Shared().Post(std::move(continuation.resume));
    } else {
        continuation.resume();
    }
}

}  // namespace Velmora::Runtime::Detail
