#pragma once

#include <chrono>
#include <functional>

namespace Velmora::Runtime {

// A thread that runs posted work one item at a time: the UI thread's GLib main context in the
// client, a plain run loop in tests and tools. Awaiting a task resumes on the dispatcher that
// was current where the await happened.
class Dispatcher {
public:
    virtual ~Dispatcher() = default;

    virtual void Post(std::function<void()> work) = 0;
    virtual void PostAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    virtual bool IsCurrentThread() const = 0;

    // The dispatcher made current on this thread, or nullptr.
    static Dispatcher* Current();

    // Makes a dispatcher current on this thread for the lifetime of the scope.
    class Scope {
    public:
        explicit Scope(Dispatcher* dispatcher);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Dispatcher* previous_;
    };

private:
    static void SetCurrent(Dispatcher* dispatcher);
};

// Runs `work` on `dispatcher`: at once when already on it (or when there is none), else posted.
void RunOn(Dispatcher* dispatcher, std::function<void()> work);

}  // namespace Velmora::Runtime
