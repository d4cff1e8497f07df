/*
 * Lists the running handler calls by thread id, so that Close can refuse new ones and then sleep
 * until the entries left are all its own thread's.
 */
#include "runtime/tasks/EventHandlerGate.h"

#include <algorithm>

namespace Velmora::Runtime {

bool EventHandlerGate::TryEnter() {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    callers_.push_back(std::this_thread::get_id());
    return true;
}

void EventHandlerGate::Leave() {
    {
        std::lock_guard lock(mutex_);
        // Erases one entry only: a handler that re-enters itself is listed once per nested call.
        callers_.erase(std::find(callers_.begin(), callers_.end(), std::this_thread::get_id()));
    }
    callEnded_.notify_all();
}

void EventHandlerGate::Close() {
    std::unique_lock lock(mutex_);
    open_ = false;
    const auto self = std::this_thread::get_id();
    callEnded_.wait(lock, [&] {
        return std::all_of(callers_.begin(), callers_.end(),
                           [&](std::thread::id caller) { return caller == self; });
    });
}

}  // namespace Velmora::Runtime
