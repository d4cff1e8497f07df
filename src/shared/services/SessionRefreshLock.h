#pragma once

#include <atomic>

#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

// Serialises token refreshes across every AuthService of the process. The instances of the page
// scope, of the authenticated client's handler chain and of the container share one token store;
// with a server that rotates refresh tokens, two refreshes running side by side would send the
// same refresh token twice and the second would end the session. One lock for all of them, plus
// the re-check under it, lets a later caller find the fresh token and send nothing.
//
// While the holder awaits a callback (the authentication-state notification or the
// authentication-failed event) it marks itself as calling out: code reached from that callback
// must not wait for the lock the holder keeps.
class SessionRefreshLock {
public:
    // The lock every AuthService of the process uses.
    static SessionRefreshLock& Shared();

    SessionRefreshLock() = default;
    SessionRefreshLock(const SessionRefreshLock&) = delete;
    SessionRefreshLock& operator=(const SessionRefreshLock&) = delete;

    // Releases the lock when it goes out of scope, whichever way the holder leaves.
    class [[nodiscard]] Holder {
    public:
        explicit Holder(SessionRefreshLock& lock) : lock_(&lock) {}
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder() { lock_->semaphore_.Release(); }

    private:
        SessionRefreshLock* lock_;
    };

    // Marks the holder as calling out for its lifetime.
    class [[nodiscard]] CallOut {
    public:
        explicit CallOut(SessionRefreshLock& lock) : lock_(&lock) { ++lock_->callOuts_; }
        CallOut(const CallOut&) = delete;
        CallOut& operator=(const CallOut&) = delete;
        ~CallOut() { --lock_->callOuts_; }

    private:
        SessionRefreshLock* lock_;
    };

    // Completes once the caller holds the lock; wrap the rest of the work in a Holder.
    Runtime::Task<> WaitAsync() { return semaphore_.WaitAsync(); }

    bool IsHolderCallingOut() const { return callOuts_.load() > 0; }

private:
    Runtime::AsyncSemaphore semaphore_{1, 1};
    std::atomic<int> callOuts_{0};
};

}  // namespace Velmora::Shared::Services
