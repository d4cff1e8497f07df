/*
 * Runs a callback's work through its receiver, or directly when it was made without one.
 */
#include "components/EventCallback.h"

namespace Velmora::Components::Detail {

Runtime::Task<> InvokeOnReceiver(bool hasReceiver, const std::weak_ptr<IHandleEvent>& receiver,
                                 std::function<Runtime::Task<>()> work) {
    // The flag tells a receiver that has expired from none at all; the weak pointer is empty in
    // both cases.
    if (hasReceiver) {
        auto target = receiver.lock();
        if (!target) return Runtime::CompletedTask();
        return target->HandleEventAsync(std::move(work));
    }
    try {
        return work();
    } catch (...) {
        return Runtime::FromException<void>(std::current_exception());
    }
}

}  // namespace Velmora::Components::Detail
