#pragma once

#include <functional>

#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Runtime {

// Where the I/O thread hands a result: the dispatcher that was current when the operation
// began, or the thread pool when there was none. Completing tasks there keeps awaiting code
// off the I/O thread.
class CompletionTarget {
public:
    static CompletionTarget Current() { return CompletionTarget(Dispatcher::Current()); }

    void Post(std::function<void()> work) const;

private:
    explicit CompletionTarget(Dispatcher* dispatcher) : dispatcher_(dispatcher) {}

    Dispatcher* dispatcher_;
};

}  // namespace Velmora::Runtime
