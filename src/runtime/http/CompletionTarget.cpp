/*
 * Tries the captured dispatcher first and falls back to the shared thread pool.
 */
#include "runtime/http/CompletionTarget.h"

#include "runtime/tasks/ThreadPool.h"

namespace Velmora::Runtime {

void CompletionTarget::Post(std::function<void()> work) const {
    // Not moved here, because the pool needs work when TryPost returns false.
    if (link_ != nullptr && link_->TryPost(work)) return;
    ThreadPool::Shared().Post(std::move(work));
}

}  // namespace Velmora::Runtime
