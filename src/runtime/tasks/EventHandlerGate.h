#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Velmora::Runtime {

// The calls of one event handler in progress, so that unsubscribing can wait for them.
class EventHandlerGate {
public:
    // One call of the handler, from construction to destruction; check it before calling.
    class Call {
    public:
        explicit Call(EventHandlerGate& gate) : gate_(gate), entered_(gate.TryEnter()) {}
        ~Call() {
            if (entered_) gate_.Leave();
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        explicit operator bool() const { return entered_; }

    private:
        EventHandlerGate& gate_;
        bool entered_;
    };

    // No call starts after Close; it waits for the calls in progress on other threads (not for
    // one on this thread, which is the handler unsubscribing itself).
    void Close();

private:
    bool TryEnter();
    void Leave();

    std::mutex mutex_;
    std::condition_variable callEnded_;
    bool open_ = true;
    std::vector<std::thread::id> callers_;
};

}  // namespace Velmora::Runtime
