/*
 * Holds the process-wide handlers for failed and lost background work, and the fallbacks used when
 * none is installed. Each report copies its handler under the shared mutex and calls the copy
 * after unlocking, so a handler may install another without deadlock. Without a handler, a failure
 * is printed and the program goes on, while a lost coroutine ends it.
 */
#include "runtime/tasks/Task.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#define VELMORA_SANITIZER_STACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define VELMORA_SANITIZER_STACK 1
#endif
#endif
#ifndef VELMORA_SANITIZER_STACK
#include <execinfo.h>
#include <unistd.h>
#endif

#include "runtime/tasks/ExceptionMessage.h"

namespace Velmora::Runtime {

namespace {

std::mutex handlerMutex;
UnobservedTaskExceptionHandler unobservedHandler;
LostTaskHandler lostHandler;

std::string Demangled(const char* name) {
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free as the deleter. A name it cannot
    // read is reported as it stands.
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

void PrintStack() {
#ifdef VELMORA_SANITIZER_STACK
    __sanitizer_print_stack_trace();
#else
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor and, unlike backtrace_symbols, allocates no memory for the
    // text.
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
#endif
}

}  // namespace

namespace Detail {

void ReportLostTask(const char* owner) {
    const std::string name = Demangled(owner);
    LostTaskHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = lostHandler;
    }
    if (handler) {
        // An installed handler replaces the abort as well as the output: once it returns, the
        // program goes on.
        handler(name);
        return;
    }
    std::fprintf(stderr,
                 "A coroutine of %s was let go while it still runs: nothing keeps the %s alive "
                 "until it resumes. Start it with ComponentBase::RunDetached, or await it.\n",
                 name.c_str(), name.c_str());
    PrintStack();
    std::abort();
}

}  // namespace Detail

LostTaskHandler SetLostTaskHandler(LostTaskHandler handler) {
    std::lock_guard lock(handlerMutex);
    // After the swap the parameter holds the previous handler, which the caller can keep and put
    // back later.
    std::swap(lostHandler, handler);
    return handler;
}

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
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    std::fprintf(stderr, "Background work '%.*s' failed: %s\n", static_cast<int>(what.size()),
                 what.data(), ExceptionMessage(exception).c_str());
}

}  // namespace Velmora::Runtime
