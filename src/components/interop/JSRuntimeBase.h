#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "components/interop/IJSRuntime.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Components {

// What every script runtime does besides reaching the page: numbering calls and completing
// them (also on cancellation), keeping the callback references the page may call, and releasing
// a call's binary data when the call ends. A derived runtime starts calls (BeginInvoke) and
// reports their outcome (CompleteCall / FailCall).
class JSRuntimeBase : public IJSRuntime {
public:
    JSRuntimeBase();
    ~JSRuntimeBase() override;

    Runtime::Task<boost::json::value> InvokeJsonAsync(JSInvocation invocation) override;
    std::uint64_t TrackCallback(std::shared_ptr<CallbackTarget> target) override;
    void ReleaseCallback(std::uint64_t callbackId) override;
    Runtime::Task<> DisposeObjectAsync(std::uint64_t objectId) override;

    // The page calls a method of a callback reference. Fails with std::logic_error when the
    // reference is unknown or released, else as CallbackTarget::InvokeAsync does.
    Runtime::Task<boost::json::value> InvokeCallbackAsync(std::uint64_t callbackId,
                                                          const std::string& method,
                                                          const boost::json::array& arguments);

    // One method call of a callback reference among several the page sent together.
    struct CallbackCall {
        std::string Method;
        boost::json::array Arguments;
    };
    // Runs the calls one after another, each as InvokeCallbackAsync does and each awaited before
    // the next, and stops at the first that fails (its failure ends the task). Gives the last
    // call's result, null when there is none.
    Runtime::Task<boost::json::value> InvokeCallbacksAsync(std::uint64_t callbackId,
                                                           std::vector<CallbackCall> calls);

    std::size_t PendingCallCount() const;
    bool IsCallbackTracked(std::uint64_t callbackId) const;

protected:
    virtual void BeginInvoke(std::uint64_t callId, const JSInvocation& invocation) = 0;
    virtual void OnCallbackReleased(std::uint64_t callbackId);
    virtual Runtime::Task<> OnObjectDisposedAsync(std::uint64_t objectId);

    // Completes a pending call; an unknown (finished or cancelled) call is ignored.
    void CompleteCall(std::uint64_t callId, boost::json::value result);
    void FailCall(std::uint64_t callId, std::exception_ptr failure);
    void FailAllCalls(std::exception_ptr failure);

private:
    struct PendingCall {
        Runtime::TaskCompletionSource<boost::json::value> Completion{true};
        Runtime::CancellationRegistration Cancellation;
        std::vector<std::string> BinaryAddresses;
    };

    std::shared_ptr<PendingCall> TakeCall(std::uint64_t callId);
    void ReleaseBinaries(const PendingCall& call);

    mutable std::mutex mutex_;
    std::uint64_t nextCallId_ = 1;
    std::map<std::uint64_t, std::shared_ptr<PendingCall>> pending_;
    std::uint64_t nextCallbackId_ = 1;
    std::map<std::uint64_t, std::shared_ptr<CallbackTarget>> callbacks_;
};

}  // namespace Velmora::Components
