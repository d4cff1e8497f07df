#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/json/value.hpp>

#include "components/ElementReference.h"
#include "components/interop/CallbackTarget.h"
#include "components/interop/InteropJsonConverters.h"
#include "components/interop/JSArgument.h"
#include "components/interop/JSBinaryData.h"
#include "components/interop/JSDisconnectedException.h"
#include "components/interop/JSInteropScope.h"
#include "components/interop/JSInvocation.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Components {

class JSObjectReference;

// Calls functions of the page script. The identifier is a dotted path from the page's global
// object ("velmoraChat.start"); "import" with a module path returns the module as a
// JSObjectReference. Arguments are written as JSON with the web defaults; ElementReference,
// CallbackReference<T>, JSObjectReference and JSBinaryData arguments cross as references. The
// result is read as T with the web defaults.
//
// A call fails with JSException (the script threw; what() is its message),
// JSDisconnectedException (the page is gone) or Runtime::TaskCanceledException (the token was
// cancelled). Runtimes are owned by std::shared_ptr (they are services); a result that is a
// script object needs the runtime alive when it arrives.
class IJSRuntime : public std::enable_shared_from_this<IJSRuntime> {
public:
    virtual ~IJSRuntime() = default;

    template <class T, class... A>
    Runtime::Task<T> InvokeAsync(std::string_view identifier, const A&... arguments) {
        return InvokeOnTargetAsync<T>(0, identifier, Runtime::CancellationToken(), arguments...);
    }
    template <class T, class... A>
    Runtime::Task<T> InvokeAsync(std::string_view identifier, Runtime::CancellationToken token,
                                 const A&... arguments) {
        return InvokeOnTargetAsync<T>(0, identifier, token, arguments...);
    }
    template <class... A>
    Runtime::Task<> InvokeVoidAsync(std::string_view identifier, const A&... arguments) {
        return InvokeOnTargetAsync<void>(0, identifier, Runtime::CancellationToken(), arguments...);
    }
    template <class... A>
    Runtime::Task<> InvokeVoidAsync(std::string_view identifier, Runtime::CancellationToken token,
                                    const A&... arguments) {
        return InvokeOnTargetAsync<void>(0, identifier, token, arguments...);
    }

    // Focuses the element, scrolling it into view unless `preventScroll`.
    Runtime::Task<> FocusAsync(ElementReference element, bool preventScroll = false);

    // A call of a function of the script object `targetObjectId` (0: the global object); what
    // JSObjectReference uses.
    template <class T, class... A>
    Runtime::Task<T> InvokeOnTargetAsync(std::uint64_t targetObjectId, std::string_view identifier,
                                         Runtime::CancellationToken token, const A&... arguments) {
        JSInvocation invocation;
        std::weak_ptr<IJSRuntime> self = weak_from_this();
        try {
            invocation =
                MakeInvocation(targetObjectId, identifier, token, ResultKindOf<T>(), arguments...);
        } catch (...) {
            return Runtime::FromException<T>(std::current_exception());
        }
        return ConvertResultAsync<T>(std::move(self), InvokeJsonAsync(std::move(invocation)));
    }

    // The runtime's own operations, below the typed calls.
    virtual Runtime::Task<boost::json::value> InvokeJsonAsync(JSInvocation invocation) = 0;
    virtual std::uint64_t TrackCallback(std::shared_ptr<CallbackTarget> target) = 0;
    virtual void ReleaseCallback(std::uint64_t callbackId) = 0;
    // Makes `data` available to the page; returns the address the page fetches it from.
    virtual std::string RegisterBinary(const JSBinaryData& data) = 0;
    virtual void ReleaseBinary(const std::string& address) = 0;
    virtual Runtime::Task<> DisposeObjectAsync(std::uint64_t objectId) = 0;

private:
    template <class T>
    static JSResultKind ResultKindOf() {
        if constexpr (std::is_void_v<T>) {
            return JSResultKind::Void;
        } else if constexpr (std::is_same_v<T, JSObjectReference>) {
            return JSResultKind::ObjectReference;
        } else {
            return JSResultKind::Value;
        }
    }

    template <class... A>
    JSInvocation MakeInvocation(std::uint64_t targetObjectId, std::string_view identifier,
                                Runtime::CancellationToken token, JSResultKind resultKind,
                                const A&... arguments) {
        JSInvocation invocation;
        invocation.Identifier = std::string(identifier);
        invocation.TargetObjectId = targetObjectId;
        invocation.ResultKind = resultKind;
        invocation.Token = token;
        JSInteropScope scope(*this);
        try {
            (invocation.Arguments.push_back(JSArgument::ToJson(arguments)), ...);
        } catch (...) {
            for (const auto& address : scope.TakeBinaryTokens()) ReleaseBinary(address);
            throw;
        }
        invocation.BinaryTokens = scope.TakeBinaryTokens();
        return invocation;
    }

    template <class T>
    static Runtime::Task<T> ConvertResultAsync(std::weak_ptr<IJSRuntime> runtime,
                                               Runtime::Task<boost::json::value> pending) {
        boost::json::value result = co_await pending;
        if constexpr (!std::is_void_v<T>) {
            // Held weakly while waiting: a call that never ends must not keep its runtime.
            auto self = runtime.lock();
            if (!self) throw JSDisconnectedException();
            JSInteropScope scope(*self);
            co_return Runtime::JsonSerializer::FromValue<T>(result, Runtime::JsonOptions::Web());
        }
    }
};

}  // namespace Velmora::Components

#include "components/interop/JSObjectReference.h"
