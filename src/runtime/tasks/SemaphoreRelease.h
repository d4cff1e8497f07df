#pragma once

#include "runtime/tasks/AsyncSemaphore.h"

namespace Velmora::Runtime {

// Releases one slot of a semaphore when the scope (a coroutine's frame, too) ends, however it
// ends. Construct it right after the wait that took the slot.
class SemaphoreRelease {
public:
    explicit SemaphoreRelease(AsyncSemaphore& semaphore) : semaphore_(semaphore) {}
    ~SemaphoreRelease() { semaphore_.Release(); }
    SemaphoreRelease(const SemaphoreRelease&) = delete;
    SemaphoreRelease& operator=(const SemaphoreRelease&) = delete;

private:
    AsyncSemaphore& semaphore_;
};

}  // namespace Velmora::Runtime
