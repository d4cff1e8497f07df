#include "runtime/tasks/TaskState.h"

#include "runtime/tasks/OperationCanceledException.h"

namespace Velmora::Runtime::Detail {

namespace {
bool IsCancellation(const std::exception_ptr& exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const OperationCanceledException&) {
        return true;
    } catch (...) {
        return false;
    }
}
}  // namespace

bool TaskStateBase::TryAddContinuation(std::function<void()> resume, Dispatcher* dispatcher) {
    std::lock_guard lock(mutex_);
    if (completed_.load(std::memory_order_relaxed)) return false;
    continuations_.push_back({std::move(resume), dispatcher});
    return true;
}

void TaskStateBase::OnCompleted(std::function<void()> callback) {
    {
        std::lock_guard lock(mutex_);
        if (!completed_.load(std::memory_order_relaxed)) {
            continuations_.push_back({std::move(callback), nullptr});
            return;
        }
    }
    callback();
}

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
    canceled_ = IsCancellation(exception);
    exception_ = std::move(exception);
}

void TaskStateBase::MarkCompleted() {
    std::vector<Continuation> continuations;
    {
        std::lock_guard lock(mutex_);
        reserved_ = true;
        completed_.store(true, std::memory_order_release);
        continuations.swap(continuations_);
    }
    RunContinuations(std::move(continuations));
}

void TaskStateBase::RunContinuations(std::vector<Continuation> continuations) {
    for (auto& continuation : continuations) {
        Dispatcher* dispatcher = continuation.dispatcher;
        if (dispatcher != nullptr &&
            (runContinuationsAsynchronously_ || dispatcher != Dispatcher::Current())) {
            dispatcher->Post(std::move(continuation.resume));
        } else {
            continuation.resume();
        }
    }
}

}  // namespace Velmora::Runtime::Detail
