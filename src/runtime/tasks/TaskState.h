#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Runtime::Detail {

// Reports work marked with TaskStateBase::WatchForLoss that was let go while it ran (see
// SetLostTaskHandler in Task.h).
void ReportLostTask(const char* owner);

// The shared state behind a Task: its outcome and the continuations waiting for it. Completion
// may happen on any thread; continuations run after the state's lock is released.
class TaskStateBase {
public:
    explicit TaskStateBase(bool runContinuationsAsynchronously = false)
        : runContinuationsAsynchronously_(runContinuationsAsynchronously) {}
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;

    bool IsCompleted() const { return completed_.load(std::memory_order_acquire); }
    bool IsFaulted() const { return IsCompleted() && exception_ && !canceled_; }
    bool IsCanceled() const { return IsCompleted() && canceled_; }
    std::exception_ptr Exception() const { return IsCompleted() ? exception_ : nullptr; }

    // Registers `resume` to run on the dispatcher behind `link` once the task completes: inline
    // when null, or on the thread pool when null and continuations run asynchronously. Returns
    // false when the task has already completed; nothing is registered then.
    bool TryAddContinuation(std::function<void()> resume, std::shared_ptr<DispatcherLink> link);

    // Runs `callback` on the completing thread, or at once when already completed.
    void OnCompleted(std::function<void()> callback);

    // Outcome setters: the first call wins; later ones return false.
    bool TrySetException(std::exception_ptr exception);
    // Stores the exception that ended a coroutine; completion is signalled at its final suspend.
    void StoreException(std::exception_ptr exception);
    // Marks the state complete after the value (if any) was stored by the derived class.
    void MarkCompleted();

    // The handles that may read the value (see TaskReader).
    void AddReader() noexcept { readers_.fetch_add(1, std::memory_order_relaxed); }
    void RemoveReader() noexcept {
        if (readers_.fetch_sub(1, std::memory_order_acq_rel) == 1 && lossOwner_ != nullptr) {
            CheckNotLost();
        }
    }
    int ReaderCount() const noexcept { return readers_.load(std::memory_order_acquire); }

    // Marks work that must not be let go while it runs: a component's own coroutine, whose
    // component nothing would keep alive then (builds with tests mark them; see
    // components/ComponentCoroutines.h). `owner` is the mangled name of the type the work
    // belongs to. Such work is let go when its last handle goes before anything awaited or
    // observed it, or when it is handed to FireAndForget; while it still runs, that is reported
    // through ReportLostTask. Call before the task is handed out.
    void WatchForLoss(const char* owner) noexcept { lossOwner_ = owner; }
    // Reports watched work that is still running (FireAndForget lets it go).
    void ReportIfRunning() const;

protected:
    bool TryReserve();  // claims the right to complete; false when completed or claimed

    void ThrowIfFaulted() const {
        if (exception_) std::rethrow_exception(exception_);
    }
    void RequireCompleted() const {
        if (!IsCompleted()) throw std::logic_error("The task has not completed.");
    }

private:
    struct Continuation {
        std::function<void()> resume;
        std::shared_ptr<DispatcherLink> link;
        bool onCompletingThread;  // an OnCompleted callback
    };

    void RunContinuations(std::vector<Continuation> continuations);
    void Run(Continuation& continuation) const;
    void CheckNotLost() const;

    mutable std::mutex mutex_;
    std::atomic<bool> completed_{false};
    std::atomic<int> readers_{0};
    bool reserved_ = false;
    bool canceled_ = false;
    const bool runContinuationsAsynchronously_;
    bool observed_ = false;  // awaited or given a completion callback
    const char* lossOwner_ = nullptr;
    std::exception_ptr exception_;
    std::vector<Continuation> continuations_;
};

template <class T>
class TaskState : public TaskStateBase {
public:
    using TaskStateBase::TaskStateBase;

    template <class U>
    bool TrySetResult(U&& value) {
        if (!TryReserve()) return false;
        value_.emplace(std::forward<U>(value));
        MarkCompleted();
        return true;
    }

    // The value, copied so that several awaiters each get one (moved when T cannot be copied).
    T TakeResult() {
        RequireCompleted();
        ThrowIfFaulted();
        if constexpr (std::is_copy_constructible_v<T>) {
            return *value_;
        } else {
            return std::move(*value_);
        }
    }

    // The value for the only handle left that can read it: nobody can see it afterwards.
    T MoveResult() {
        RequireCompleted();
        ThrowIfFaulted();
        return std::move(*value_);
    }

    const T& Result() const {
        RequireCompleted();
        ThrowIfFaulted();
        return *value_;
    }

    // Stores the value of a coroutine's co_return; completion is signalled at its final suspend.
    template <class U>
    void StoreResult(U&& value) {
        value_.emplace(std::forward<U>(value));
    }

private:
    std::optional<T> value_;
};

template <>
class TaskState<void> : public TaskStateBase {
public:
    using TaskStateBase::TaskStateBase;

    bool TrySetResult() {
        if (!TryReserve()) return false;
        MarkCompleted();
        return true;
    }
    void TakeResult() {
        RequireCompleted();
        ThrowIfFaulted();
    }
    void Result() const {
        RequireCompleted();
        ThrowIfFaulted();
    }
};

}  // namespace Velmora::Runtime::Detail
