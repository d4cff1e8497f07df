#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include "components/ElementReference.h"
#include "components/interop/JSArgument.h"
#include "components/interop/JSObjectReference.h"
#include "components/interop/JSRuntimeBase.h"

namespace Velmora::Components::Testing {

// A script runtime for tests that plays the page: it records every call with its arguments (as
// the page would receive them), answers with results or failures scripted per identifier, and
// calls callback references the way the page does. Register it as the IJSRuntime of the
// services a TestRenderer gets.
//
//     auto js = std::make_shared<FakeJSRuntime>();
//     js->Setup("velmoraImages.process").Returns(ProcessedImageResult{...});
//     js->Setup("velmoraChat.start").Fails("boom");
//     ...
//     auto callback = js->CallsTo("velmoraFocus.register").at(0).CallbackArgument(0);
//     js->InvokeCallbackAsync(callback, "NotifyTabFocus");
//
// A call without a script succeeds when it expects no value (void) or a script object (a new
// object is made), and fails with std::logic_error when it expects a value.
class FakeJSRuntime final : public JSRuntimeBase {
public:
    struct Call {
        std::string Identifier;
        boost::json::array Arguments;
        std::uint64_t TargetObjectId = 0;
        JSResultKind ResultKind = JSResultKind::Value;

        template <class T>
        T Argument(std::size_t index) const {
            return Runtime::JsonSerializer::FromValue<T>(Arguments.at(index),
                                                         Runtime::JsonOptions::Web());
        }
        ElementReference ElementArgument(std::size_t index) const;
        std::uint64_t CallbackArgument(std::size_t index) const;
        std::uint64_t ObjectArgument(std::size_t index) const;
        // The bytes of a binary argument (kept after the call ends).
        std::vector<std::uint8_t> BinaryArgument(std::size_t index) const;

        const FakeJSRuntime* Owner = nullptr;
    };

    // What a call of one identifier does.
    class CallSetup {
    public:
        template <class T>
        CallSetup& Returns(const T& value) {
            return ReturnsJson(
                Runtime::JsonSerializer::ToValue(value, Runtime::JsonOptions::Web()));
        }
        CallSetup& ReturnsJson(boost::json::value value);
        // The call returns a new script object; its id (for Setup(..., objectId)).
        std::uint64_t ReturnsObject();
        // The script throws: the call fails with JSException(message).
        CallSetup& Fails(std::string message);
        // The page goes away during the call: JSDisconnectedException.
        CallSetup& Disconnects();
        // The call is cancelled: Runtime::TaskCanceledException.
        CallSetup& Cancels();
        // The call stays pending until Complete/Fail or its token is cancelled.
        CallSetup& Holds();
        // The result is computed from the call (its arguments); a throw fails the call with
        // JSException carrying the message.
        CallSetup& Responds(std::function<boost::json::value(const Call&)> respond);

    private:
        friend class FakeJSRuntime;
        enum class Outcome { Value, Object, Failure, Disconnect, Cancel, Hold, Computed };
        explicit CallSetup(FakeJSRuntime& owner) : owner_(&owner) {}

        FakeJSRuntime* owner_;
        Outcome outcome_ = Outcome::Value;
        boost::json::value value_;
        std::uint64_t objectId_ = 0;
        std::string message_;
        std::function<boost::json::value(const Call&)> respond_;
    };

    FakeJSRuntime() = default;

    // Scripts calls of `identifier` (on the object `targetObjectId`, 0 for the global object).
    CallSetup& Setup(std::string identifier, std::uint64_t targetObjectId = 0);
    // Scripts the import of the module at `path`; returns the module's object id.
    std::uint64_t SetupModule(std::string path);

    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call> CallsTo(std::string_view identifier, std::uint64_t targetObjectId = 0) const;
    const std::vector<std::uint64_t>& DisposedObjects() const { return disposedObjects_; }
    std::size_t HeldCallCount() const { return held_.size(); }

    // Completes the oldest held call of `identifier`.
    void Complete(std::string_view identifier, boost::json::value result = nullptr);
    void Fail(std::string_view identifier, std::string message);
    // The page goes away: every pending call fails with JSDisconnectedException.
    void DisconnectPage();

    // Calls a method of a callback reference as the page does. A failure of the C++ method, or a
    // call through a released reference, fails with JSException carrying its message (the
    // page's promise rejection).
    template <class... A>
    Runtime::Task<boost::json::value> InvokeCallbackAsync(std::uint64_t callbackId,
                                                          std::string method,
                                                          const A&... arguments) {
        boost::json::array json;
        (json.push_back(JSArgument::ToJson(arguments)), ...);
        return InvokeCallbackJsonAsync(callbackId, std::move(method), std::move(json));
    }
    Runtime::Task<boost::json::value> InvokeCallbackJsonAsync(std::uint64_t callbackId,
                                                              std::string method,
                                                              boost::json::array arguments);
    bool IsCallbackReleased(std::uint64_t callbackId) const;

    std::string RegisterBinary(const JSBinaryData& data) override;
    void ReleaseBinary(const std::string& address) override;
    std::size_t LiveBinaryCount() const { return liveBinaries_; }

protected:
    void BeginInvoke(std::uint64_t callId, const JSInvocation& invocation) override;
    void OnCallbackReleased(std::uint64_t callbackId) override;
    Runtime::Task<> OnObjectDisposedAsync(std::uint64_t objectId) override;

private:
    struct HeldCall {
        std::uint64_t CallId;
        std::string Identifier;
    };
    static std::string KeyOf(std::string_view identifier, std::uint64_t targetObjectId);
    std::uint64_t NewObjectId() { return nextObjectId_++; }

    std::map<std::string, std::unique_ptr<CallSetup>, std::less<>> setups_;
    std::vector<Call> calls_;
    std::vector<HeldCall> held_;
    std::vector<std::uint64_t> disposedObjects_;
    std::vector<std::uint64_t> releasedCallbacks_;
    struct Binary {
        std::shared_ptr<const std::vector<std::uint8_t>> Bytes;
        bool Live = true;
    };
    std::map<std::string, Binary, std::less<>> binaries_;
    std::size_t liveBinaries_ = 0;
    std::uint64_t nextObjectId_ = 1;
    std::uint64_t nextBinaryId_ = 1;
};

}  // namespace Velmora::Components::Testing
