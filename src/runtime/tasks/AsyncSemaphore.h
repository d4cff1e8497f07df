#pragma once

#include <climits>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Runtime {

class SemaphoreFullException : public std::logic_error {
public:
    SemaphoreFullException() : std::logic_error("The semaphore's maximum count was exceeded.") {}
};

// A counting semaphore whose waiters are tasks: waiting never blocks a thread, and waiters are
// released first come, first served. A released waiter resumes on its own dispatcher (on the
// thread pool when it had none), never inside the Release call.
class AsyncSemaphore {
public:
    explicit AsyncSemaphore(int initialCount, int maximumCount = INT_MAX);

    Task<> WaitAsync(CancellationToken token = {});
    // Takes a slot when one is free now, without waiting.
    bool TryWait();
    void Release(int count = 1);
    int CurrentCount() const;

private:
    struct Waiter;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace Velmora::Runtime
