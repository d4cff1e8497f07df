#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "runtime/tasks/DispatcherLink.h"

namespace Velmora::Runtime {

// A thread that runs posted work one item at a time: the UI thread's GLib main context in the
// client, a plain run loop in tests and tools. Awaiting a task resumes on the dispatcher that
// was current where the await happened. Code that may post after the dispatcher is gone (other
// threads, completions) holds its Link(), never the dispatcher itself.
class Dispatcher {
public:
    Dispatcher();
    virtual ~Dispatcher();

    virtual void Post(std::function<void()> work) = 0;
    virtual void PostAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    virtual bool IsCurrentThread() const = 0;

    const std::shared_ptr<DispatcherLink>& Link() const { return link_; }

    // The dispatcher made current on this thread, or nullptr.
    static Dispatcher* Current();
    // The link of the current dispatcher, or nullptr.
    static std::shared_ptr<DispatcherLink> CurrentLink();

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

protected:
    // Cuts the link; every derived destructor calls it first, so that no post reaches a
    // dispatcher whose members are being destroyed.
    void Disconnect() { link_->Disconnect(); }

private:
    static void SetCurrent(Dispatcher* dispatcher);

    std::shared_ptr<DispatcherLink> link_;
};

// Runs `work` on `dispatcher`: at once when already on it (or when there is none), else posted.
void RunOn(Dispatcher* dispatcher, std::function<void()> work);
// The same through a link: `work` is dropped when the dispatcher is gone.
void RunOn(const std::shared_ptr<DispatcherLink>& link, std::function<void()> work);

}  // namespace Velmora::Runtime
