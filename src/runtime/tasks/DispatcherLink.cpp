/*
 * Guards a dispatcher pointer with a mutex that is held through each forwarded call, so Disconnect
 * cannot return while one is in progress.
 */
#include "runtime/tasks/DispatcherLink.h"

#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Runtime {

bool DispatcherLink::Post(std::function<void()> work) {
    // Dropped (if at all) outside the lock: destroying the work may release objects that post.
    return TryPost(work);
}

bool DispatcherLink::TryPost(std::function<void()>& work) {
    std::lock_guard lock(mutex_);
    if (dispatcher_ == nullptr) return false;
    // A dispatcher's Post must not use this link on the same thread, since the mutex is not
    // recursive.
    dispatcher_->Post(std::move(work));
    return true;
}

bool DispatcherLink::PostAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (dispatcher_ != nullptr) {
            dispatcher_->PostAfter(delay, std::move(work));
            return true;
        }
    }
    // Released after unlocking, because destroying the captures may post through this link again.
    work = nullptr;
    return false;
}

bool DispatcherLink::IsCurrentThread() const {
    std::lock_guard lock(mutex_);
    return dispatcher_ != nullptr && dispatcher_->IsCurrentThread();
}

void DispatcherLink::Disconnect() {
    std::lock_guard lock(mutex_);
    dispatcher_ = nullptr;
}

}  // namespace Velmora::Runtime
