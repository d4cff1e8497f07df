/*
 * Keeps two numbered tables behind one mutex: script calls waiting for an answer, and callback
 * objects the page may invoke. InvokeJsonAsync enters a call and hands it to the derived runtime's
 * BeginInvoke. Its answer, its cancellation or a disconnect then arrives through CompleteCall,
 * FailCall or FailAllCalls, and whichever removes the entry first settles the task. Tasks are
 * settled and callbacks run with the mutex released, since that code may call back into the
 * runtime.
 */
#include "components/interop/JSRuntimeBase.h"

#include <stdexcept>

#include "components/interop/JSDisconnectedException.h"
#include "runtime/tasks/TaskCanceledException.h"

namespace Velmora::Components {

using Runtime::Task;

JSRuntimeBase::JSRuntimeBase() = default;

JSRuntimeBase::~JSRuntimeBase() {
    FailAllCalls(std::make_exception_ptr(JSDisconnectedException()));
}

Task<boost::json::value> JSRuntimeBase::InvokeJsonAsync(JSInvocation invocation) {
    auto call = std::make_shared<PendingCall>();
    call->BinaryAddresses = std::move(invocation.BinaryTokens);
    // A call cancelled beforehand gets no id and is not sent, but it already carries binary
    // addresses, which have to be released here.
    if (invocation.Token.IsCancellationRequested()) {
        ReleaseBinaries(*call);
        return Runtime::FromCanceled<boost::json::value>();
    }
    std::uint64_t id = 0;
    {
        // The call is in the table before BeginInvoke runs, so even an immediate answer finds it.
        // Ids count up from 1, which leaves 0 free to mean no call.
        std::lock_guard lock(mutex_);
        id = nextCallId_++;
        pending_.emplace(id, call);
    }
    Task<boost::json::value> result = call->Completion.Task();
    if (invocation.Token.CanBeCanceled()) {
        // The registration lives in the pending call, which the runtime owns, so `this` is
        // alive whenever it runs.
        call->Cancellation = invocation.Token.Register([this, id] {
            FailCall(id, std::make_exception_ptr(Runtime::TaskCanceledException()));
        });
    }
    try {
        BeginInvoke(id, invocation);
    } catch (...) {
        // A throw while starting the call becomes the failure of the returned task.
        FailCall(id, std::current_exception());
    }
    return result;
}

// Removal under the lock gives the call to one caller and null to the others: if call 7 is
// cancelled and the page answers later, CompleteCall(7) finds nothing and stops.
std::shared_ptr<JSRuntimeBase::PendingCall> JSRuntimeBase::TakeCall(std::uint64_t callId) {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(callId);
    if (found == pending_.end()) return nullptr;
    auto call = std::move(found->second);
    pending_.erase(found);
    return call;
}

void JSRuntimeBase::ReleaseBinaries(const PendingCall& call) {
    for (const auto& address : call.BinaryAddresses) ReleaseBinary(address);
}

void JSRuntimeBase::CompleteCall(std::uint64_t callId, boost::json::value result) {
    auto call = TakeCall(callId);
    if (!call) return;
    ReleaseBinaries(*call);
    call->Completion.TrySetResult(std::move(result));
}

void JSRuntimeBase::FailCall(std::uint64_t callId, std::exception_ptr failure) {
    auto call = TakeCall(callId);
    if (!call) return;
    ReleaseBinaries(*call);
    call->Completion.TrySetException(std::move(failure));
}

void JSRuntimeBase::FailAllCalls(std::exception_ptr failure) {
    std::map<std::uint64_t, std::shared_ptr<PendingCall>> calls;
    {
        std::lock_guard lock(mutex_);
        // The swap empties the table in one step. Calls started by continuations of the failed
        // tasks land in the fresh table and are not failed by this loop.
        calls.swap(pending_);
    }
    for (auto& [id, call] : calls) {
        ReleaseBinaries(*call);
        call->Completion.TrySetException(failure);
    }
}

std::size_t JSRuntimeBase::PendingCallCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::uint64_t JSRuntimeBase::TrackCallback(std::shared_ptr<CallbackTarget> target) {
    std::lock_guard lock(mutex_);
    std::uint64_t id = nextCallbackId_++;
    callbacks_.emplace(id, std::move(target));
    return id;
}

void JSRuntimeBase::ReleaseCallback(std::uint64_t callbackId) {
    {
        std::lock_guard lock(mutex_);
        // An unknown or already released id ends here, so the derived runtime is told once per
        // tracked callback.
        if (callbacks_.erase(callbackId) == 0) return;
    }
    OnCallbackReleased(callbackId);
}

bool JSRuntimeBase::IsCallbackTracked(std::uint64_t callbackId) const {
    std::lock_guard lock(mutex_);
    return callbacks_.contains(callbackId);
}

Task<boost::json::value> JSRuntimeBase::InvokeCallbackAsync(std::uint64_t callbackId,
                                                            const std::string& method,
                                                            const boost::json::array& arguments) {
    std::shared_ptr<CallbackTarget> target;
    {
        std::lock_guard lock(mutex_);
        auto found = callbacks_.find(callbackId);
        // The copied pointer keeps the target alive until InvokeAsync returns, even if
        // ReleaseCallback drops it from the table meanwhile.
        if (found != callbacks_.end()) target = found->second;
    }
    if (!target) {
        return Runtime::FromException<boost::json::value>(
            std::make_exception_ptr(std::logic_error("The callback reference has been released")));
    }
    JSInteropScope scope(*this);
    return target->InvokeAsync(method, arguments);
}

Task<boost::json::value> JSRuntimeBase::InvokeCallbacksAsync(std::uint64_t callbackId,
                                                             std::vector<CallbackCall> calls) {
    // The runtime stays while a call waits (the page may go meanwhile).
    const auto self = shared_from_this();
    boost::json::value result = nullptr;
    // The vector is held by value, so the method names and arguments passed by reference stay
    // valid across the waits.
    for (const auto& call : calls)
        result = co_await InvokeCallbackAsync(callbackId, call.Method, call.Arguments);
    co_return result;
}

Task<> JSRuntimeBase::DisposeObjectAsync(std::uint64_t objectId) {
    return OnObjectDisposedAsync(objectId);
}

void JSRuntimeBase::OnCallbackReleased(std::uint64_t) {}

Task<> JSRuntimeBase::OnObjectDisposedAsync(std::uint64_t) {
    return Runtime::CompletedTask();
}

}  // namespace Velmora::Components
