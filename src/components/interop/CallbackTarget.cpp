#include "components/interop/CallbackTarget.h"

#include <stdexcept>

#include "components/interop/IJSRuntime.h"

namespace Velmora::Components {

std::uint64_t CallbackTarget::IdFor(IJSRuntime& runtime,
                                    const std::shared_ptr<CallbackTarget>& self) {
    if (released_) throw std::logic_error("The callback reference has been released");
    // Compared by owner, not by address: a runtime made where a destroyed one lived is another
    // runtime, and the owner of the first stays distinct while this reference remembers it.
    std::weak_ptr<IJSRuntime> owner = runtime.weak_from_this();
    if (owner.expired()) throw std::logic_error("A script runtime must be owned by a shared_ptr");
    if (!registered_) {
        id_ = runtime.TrackCallback(self);
        runtime_ = std::move(owner);
        registered_ = true;
    } else if (runtime_.owner_before(owner) || owner.owner_before(runtime_)) {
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
