/*
 * Guards calls through a script object and its disposal, using state that its copies share.
 */
#include "components/interop/JSObjectReference.h"

#include <stdexcept>

#include "components/interop/JSDisconnectedException.h"

namespace Velmora::Components {

std::shared_ptr<IJSRuntime> JSObjectReference::RequireRuntime() const {
    if (!state_) throw std::logic_error("The script object reference is empty");
    if (state_->Disposed) throw std::logic_error("The script object reference has been disposed");
    auto runtime = state_->Runtime.lock();
    if (!runtime) throw JSDisconnectedException();
    return runtime;
}

Runtime::Task<> JSObjectReference::DisposeAsync() const {
    if (!state_ || state_->Disposed) return Runtime::CompletedTask();
    // Set before the runtime is asked to dispose, so a second disposal through any copy returns at
    // once instead of asking again.
    state_->Disposed = true;
    auto runtime = state_->Runtime.lock();
    if (!runtime) return Runtime::CompletedTask();
    return runtime->DisposeObjectAsync(state_->Id);
}

}  // namespace Velmora::Components
