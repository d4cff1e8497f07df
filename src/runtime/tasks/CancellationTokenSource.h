#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "runtime/tasks/CancellationToken.h"

namespace Velmora::Runtime {

// Signals cancellation to the tokens it hands out. Copies share the same signal.
class CancellationTokenSource {
public:
    CancellationTokenSource();

    CancellationToken Token() const { return CancellationToken(state_); }
    bool IsCancellationRequested() const;

    // Runs the registered callbacks, newest first, on this thread. Later calls do nothing.
    void Cancel();
    // Cancels after `delay` from a timer thread (a later Cancel still wins).
    void CancelAfter(std::chrono::milliseconds delay);

    // A source that is cancelled when any of `tokens` is, or when cancelled itself.
    static CancellationTokenSource CreateLinkedTokenSource(
        const std::vector<CancellationToken>& tokens);

private:
    std::shared_ptr<Detail::CancellationState> state_;
};

}  // namespace Velmora::Runtime
