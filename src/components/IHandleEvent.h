#pragma once

#include <functional>

#include "runtime/tasks/Task.h"

namespace Velmora::Components {

// The receiver of an event callback: runs the callback's work as one of its event handlers (the
// component re-renders after the work's synchronous part and again when its task completes).
class IHandleEvent {
public:
    virtual ~IHandleEvent() = default;
    virtual Runtime::Task<> HandleEventAsync(std::function<Runtime::Task<>()> work) = 0;
};

}  // namespace Velmora::Components
