#pragma once

#include <functional>
#include <memory>

#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Runtime {

// Where the I/O thread hands a result: the dispatcher that was current when the operation
// began, or the thread pool when there was none or when that dispatcher is gone by then (the
// work only completes tasks; each awaiter still resumes where it awaited, if that still exists).
// Completing tasks there keeps awaiting code off the I/O thread.
class CompletionTarget {
public:
    static CompletionTarget Current() { return CompletionTarget(Dispatcher::CurrentLink()); }

    void Post(std::function<void()> work) const;

private:
    explicit CompletionTarget(std::shared_ptr<DispatcherLink> link) : link_(std::move(link)) {}

    std::shared_ptr<DispatcherLink> link_;
};

}  // namespace Velmora::Runtime
