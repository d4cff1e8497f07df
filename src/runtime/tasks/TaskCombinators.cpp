/*
 * Builds a cancellable delay and a wait for a group of tasks. In Delay, the timer and the token's
 * callback share one completion source, and whichever comes first settles it.
 */
#include "runtime/tasks/TaskCombinators.h"

#include "runtime/tasks/TimerQueue.h"

namespace Velmora::Runtime {

Task<> Delay(std::chrono::milliseconds delay, CancellationToken token) {
    if (token.IsCancellationRequested()) return FromCanceled();
    TaskCompletionSource<> elapsed;
    auto complete = [elapsed]() mutable { elapsed.TrySetResult(); };
    if (Dispatcher* dispatcher = Dispatcher::Current()) {
        dispatcher->PostAfter(delay, complete);
    } else {
        TimerQueue::Shared().Schedule(delay, complete);
    }
    if (!token.CanBeCanceled()) return elapsed.Task();
    auto registration = std::make_shared<CancellationRegistration>(
        token.Register([elapsed]() mutable { elapsed.TrySetCanceled(); }));
    // Drop the registration once the delay ends either way.
    elapsed.Task().OnCompleted([registration] {});
    return elapsed.Task();
}

// Awaits in vector order, but the tasks already run side by side: 300 ms and 100 ms take about 300
// together. A failure does not cut the wait short, and the one rethrown is the first in the
// vector, not in time.
Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr firstFailure;
    for (auto& task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
}

}  // namespace Velmora::Runtime
