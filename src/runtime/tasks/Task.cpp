#include "runtime/tasks/Task.h"

#include <cstdio>
#include <mutex>

#include "runtime/tasks/ExceptionMessage.h"

namespace Velmora::Runtime {

namespace {

std::mutex handlerMutex;
UnobservedTaskExceptionHandler unobservedHandler;

}  // namespace

Task<> CompletedTask() {
    auto state = std::make_shared<Detail::TaskState<void>>();
    state->TrySetResult();
    return Task<>(std::move(state));
}

void SetUnobservedTaskExceptionHandler(UnobservedTaskExceptionHandler handler) {
    std::lock_guard lock(handlerMutex);
    unobservedHandler = std::move(handler);
}

void ReportUnobservedTaskException(std::string_view what, std::exception_ptr exception) {
    UnobservedTaskExceptionHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = unobservedHandler;
    }
    if (handler) {
        handler(what, exception);
        return;
    }
    std::fprintf(stderr, "Background work '%.*s' failed: %s\n", static_cast<int>(what.size()),
                 what.data(), ExceptionMessage(exception).c_str());
}

}  // namespace Velmora::Runtime
