#include "runtime/tasks/Dispatcher.h"

namespace Velmora::Runtime {

namespace {
thread_local Dispatcher* currentDispatcher = nullptr;
}

Dispatcher* Dispatcher::Current() {
    return currentDispatcher;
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
    if (dispatcher == nullptr || dispatcher == Dispatcher::Current()) {
        work();
    } else {
        dispatcher->Post(std::move(work));
    }
}

}  // namespace Velmora::Runtime
