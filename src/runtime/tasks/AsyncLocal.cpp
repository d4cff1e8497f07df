/*
 * Keeps the running thread's context as an immutable linked list, newest binding first. Binding a
 * key allocates a new head and shares the old list as its tail, so snapshots held elsewhere never
 * change.
 */
#include "runtime/tasks/AsyncLocal.h"

#include <utility>

namespace Velmora::Runtime {

namespace {
thread_local AsyncContext::Snapshot currentContext;
}

AsyncContext::Snapshot AsyncContext::Current() noexcept {
    return currentContext;
}

void AsyncContext::Restore(Snapshot context) noexcept {
    currentContext = std::move(context);
}

AsyncContext::Snapshot AsyncContext::With(Snapshot context, const void* key,
                                          std::shared_ptr<const void> value) {
    return std::make_shared<const Entry>(Entry{key, std::move(value), std::move(context)});
}

const void* AsyncContext::Find(const Snapshot& context, const void* key) noexcept {
    // The newest entry for a key wins, so an inner binding hides an outer one.
    for (const Entry* entry = context.get(); entry != nullptr; entry = entry->next.get()) {
        if (entry->key == key) return entry->value.get();
    }
    return nullptr;
}

}  // namespace Velmora::Runtime
