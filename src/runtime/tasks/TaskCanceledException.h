#pragma once

#include "runtime/tasks/OperationCanceledException.h"

namespace Velmora::Runtime {

// The cancellation of a task, as opposed to an operation that observed a token. Time-outs of
// HTTP requests surface as this exception with IsTimeout() set.
class TaskCanceledException : public OperationCanceledException {
public:
    explicit TaskCanceledException(const std::string& message = "A task was canceled.",
                                   bool isTimeout = false)
        : OperationCanceledException(message), isTimeout_(isTimeout) {}

    bool IsTimeout() const { return isTimeout_; }

private:
    bool isTimeout_;
};

}  // namespace Velmora::Runtime
