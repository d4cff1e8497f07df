#pragma once

#include "runtime/tasks/AsyncLocal.h"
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
// authentication-failed event) it marks that callback's call chain as calling out: code reached
// from that callback must not wait for the lock the holder keeps. The mark flows only down that
// chain (an AsyncLocal); every other caller, even while the callback runs, waits as usual.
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

    // Marks the work the holder starts during its lifetime as called out by the holder.
    class [[nodiscard]] CallOut {
    public:
        explicit CallOut(SessionRefreshLock& lock) : scope_(lock.calledOutBy_.Set(&lock)) {}
        CallOut(const CallOut&) = delete;
        CallOut& operator=(const CallOut&) = delete;

    private:
        Runtime::AsyncContext::Scope scope_;
    };

    // Completes once the caller holds the lock; wrap the rest of the work in a Holder.
    Runtime::Task<> WaitAsync() { return semaphore_.WaitAsync(); }

    // True in code reached from a callback of the holder of this lock.
    bool IsCalledOutByHolder() const {
        const SessionRefreshLock* const* caller = calledOutBy_.Value();
        return caller != nullptr && *caller == this;
    }

private:
    Runtime::AsyncSemaphore semaphore_{1, 1};
    Runtime::AsyncLocal<const SessionRefreshLock*> calledOutBy_;
};

}  // namespace Velmora::Shared::Services
