/*
 * Tracks which dispatcher is current on each thread and uses that to choose between running work
 * inline and posting it. Scopes save and restore the previous one, so they nest but must end in
 * reverse order on their own thread.
 */
#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Runtime {

namespace {
thread_local Dispatcher* currentDispatcher = nullptr;
}

Dispatcher::Dispatcher() : link_(std::make_shared<DispatcherLink>(this)) {}

Dispatcher::~Dispatcher() {
    Disconnect();
}

Dispatcher* Dispatcher::Current() {
    return currentDispatcher;
}

std::shared_ptr<DispatcherLink> Dispatcher::CurrentLink() {
    return currentDispatcher != nullptr ? currentDispatcher->Link() : nullptr;
}

void Dispatcher::SetCurrent(Dispatcher* dispatcher) {
    currentDispatcher = dispatcher;
}

Dispatcher::Scope::Scope(Dispatcher* dispatcher) : previous_(Current()) {
    SetCurrent(dispatcher);
}

Dispatcher::Scope::~Scope() {
    SetCurrent(previous_);
}

void RunOn(Dispatcher* dispatcher, std::function<void()> work) {
    // Inline work finishes, or throws, before RunOn returns; posted work is only handed over.
    if (dispatcher == nullptr || dispatcher == Dispatcher::Current()) {
        work();
    } else {
        dispatcher->Post(std::move(work));
    }
}

void RunOn(const std::shared_ptr<DispatcherLink>& link, std::function<void()> work) {
    if (link == nullptr || link == Dispatcher::CurrentLink()) {
        work();
    } else {
        link->Post(std::move(work));
    }
}

}  // namespace Velmora::Runtime
