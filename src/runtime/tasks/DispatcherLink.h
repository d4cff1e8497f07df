#pragma once

#include <chrono>
#include <functional>
#include <mutex>

namespace Velmora::Runtime {

class Dispatcher;

// A shared way to reach a dispatcher from other threads. The dispatcher cuts the link as its
// destruction begins; from then on work posted through the link is dropped without running
// (a coroutine waiting for it is not resumed), instead of reaching freed memory.
class DispatcherLink {
public:
    explicit DispatcherLink(Dispatcher* dispatcher) : dispatcher_(dispatcher) {}
    DispatcherLink(const DispatcherLink&) = delete;
    DispatcherLink& operator=(const DispatcherLink&) = delete;

    // False when the dispatcher is gone and `work` was dropped.
    bool Post(std::function<void()> work);
    // Like Post, but leaves `work` to the caller when the dispatcher is gone.
    bool TryPost(std::function<void()>& work);
    bool PostAfter(std::chrono::milliseconds delay, std::function<void()> work);
    // True on the dispatcher's own thread while it exists.
    bool IsCurrentThread() const;

    // Waits for posts in progress, then drops every later one.
    void Disconnect();

private:
    mutable std::mutex mutex_;
    Dispatcher* dispatcher_;
};

}  // namespace Velmora::Runtime
