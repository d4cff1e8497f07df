#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Host::Linux {

// The dispatcher of the UI thread: work posted from any thread runs on the GLib main context
// that was the thread-default context of the thread that created it (the GTK main loop's
// context for the client). It becomes that thread's current dispatcher for its lifetime; work
// posted through its link after it is destroyed is dropped.
class GLibDispatcher : public Runtime::Dispatcher {
public:
    GLibDispatcher();
    ~GLibDispatcher() override;
    GLibDispatcher(const GLibDispatcher&) = delete;
    GLibDispatcher& operator=(const GLibDispatcher&) = delete;

    void Post(std::function<void()> work) override;
    void PostAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
    bool IsCurrentThread() const override;

private:
    struct Context;
    std::unique_ptr<Context> context_;
    std::thread::id owner_;
    Runtime::Dispatcher::Scope scope_;
};

}  // namespace Velmora::Host::Linux
