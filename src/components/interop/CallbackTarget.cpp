#include "components/interop/CallbackTarget.h"

#include <stdexcept>

#include "components/interop/IJSRuntime.h"

namespace Velmora::Components {

std::uint64_t CallbackTarget::IdFor(IJSRuntime& runtime,
                                    const std::shared_ptr<CallbackTarget>& self) {
    if (released_) throw std::logic_error("The callback reference has been released");
    if (runtimeAddress_ == nullptr) {
        id_ = runtime.TrackCallback(self);
        runtime_ = runtime.weak_from_this();
        runtimeAddress_ = &runtime;
    } else if (runtimeAddress_ != &runtime) {
        throw std::logic_error("A callback reference belongs to the page it was first given to");
    }
    return id_;
}

void CallbackTarget::Release() {
    if (released_) return;
    released_ = true;
    if (auto runtime = runtime_.lock()) runtime->ReleaseCallback(id_);
}

}  // namespace Velmora::Components
