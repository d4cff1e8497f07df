/*
 * Gathers repeated requests into one delayed trim of the C heap.
 */
#include "host/linux/LinuxMemoryRelease.h"

#include <malloc.h>

namespace Velmora::Host::Linux {

LinuxMemoryRelease::LinuxMemoryRelease(Runtime::Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

void LinuxMemoryRelease::ReleaseUnusedMemory() {
    if (*pending_) return;
    *pending_ = true;
    // The task holds the shared flag instead of this, so it can run after the object is gone.
    dispatcher_.PostAfter(Delay, [pending = pending_] {
        *pending = false;
        malloc_trim(0);
    });
}

}  // namespace Velmora::Host::Linux
