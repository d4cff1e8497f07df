#include "runtime/http/CompletionTarget.h"

#include "runtime/tasks/ThreadPool.h"

namespace Velmora::Runtime {

void CompletionTarget::Post(std::function<void()> work) const {
    if (dispatcher_ != nullptr) {
        dispatcher_->Post(std::move(work));
    } else {
        ThreadPool::Shared().Post(std::move(work));
    }
}

}  // namespace Velmora::Runtime
