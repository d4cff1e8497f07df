#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "runtime/tasks/CancellationToken.h"

namespace Velmora::Runtime::Detail {

class CancellationState {
public:
    bool IsCancellationRequested() const;
    // Returns 0 when the callback ran at once because cancellation was already requested.
    std::uint64_t Add(std::function<void()> callback);
    void Remove(std::uint64_t id);
    void Cancel();
    // Registrations on parent tokens, released with this state.
    void KeepAlive(CancellationRegistration registration);

private:
    mutable std::mutex mutex_;
    bool canceled_ = false;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks_;
    std::vector<CancellationRegistration> parentRegistrations_;
};

}  // namespace Velmora::Runtime::Detail
