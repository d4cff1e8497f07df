#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/tasks/CancellationToken.h"

namespace Velmora::Runtime::Detail {

class CancellationState {
public:
    bool IsCancellationRequested() const;
    // Returns 0 when the callback ran at once because cancellation was already requested.
    std::uint64_t Add(std::function<void()> callback);
    // After Remove returns the callback does not run, and is not running on another thread:
    // a call already in progress elsewhere is waited for (one on this thread, i.e. from inside
    // the callback, is not).
    void Remove(std::uint64_t id);
    // Runs the callbacks newest first, one at a time, each taken out just before it runs.
    void Cancel();
    // Registrations on parent tokens, released with this state.
    void KeepAlive(CancellationRegistration registration);

private:
    mutable std::mutex mutex_;
    bool canceled_ = false;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks_;
    std::uint64_t runningId_ = 0;
    std::thread::id runningOn_;
    std::condition_variable callbackDone_;
    std::vector<CancellationRegistration> parentRegistrations_;
};

}  // namespace Velmora::Runtime::Detail
