#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "components/interop/IJSRuntime.h"

namespace Velmora::Components {

// A script object that a call returned (an imported module, an object with methods). Its
// functions are called like the runtime's; DisposeAsync frees it in the page, after which calls
// through it fail with std::logic_error. Copies share the reference.
class JSObjectReference {
public:
    JSObjectReference() = default;
    JSObjectReference(std::weak_ptr<IJSRuntime> runtime, std::uint64_t id)
        : state_(std::make_shared<State>(State{std::move(runtime), id, false})) {}

    explicit operator bool() const { return state_ != nullptr; }
    std::uint64_t Id() const { return state_ ? state_->Id : 0; }
    bool IsDisposed() const { return state_ && state_->Disposed; }

    template <class T, class... A>
    Runtime::Task<T> InvokeAsync(std::string_view identifier, const A&... arguments) const {
        return InvokeAsync<T>(identifier, Runtime::CancellationToken(), arguments...);
    }
    template <class T, class... A>
    Runtime::Task<T> InvokeAsync(std::string_view identifier, Runtime::CancellationToken token,
                                 const A&... arguments) const {
        std::shared_ptr<IJSRuntime> runtime;
        try {
            runtime = RequireRuntime();
        } catch (...) {
            return Runtime::FromException<T>(std::current_exception());
        }
        return runtime->InvokeOnTargetAsync<T>(state_->Id, identifier, token, arguments...);
    }
    template <class... A>
    Runtime::Task<> InvokeVoidAsync(std::string_view identifier, const A&... arguments) const {
        return InvokeAsync<void>(identifier, Runtime::CancellationToken(), arguments...);
    }
    template <class... A>
    Runtime::Task<> InvokeVoidAsync(std::string_view identifier, Runtime::CancellationToken token,
                                    const A&... arguments) const {
        return InvokeAsync<void>(identifier, token, arguments...);
    }

    // Frees the object in the page. Disposing again does nothing.
    Runtime::Task<> DisposeAsync() const;

private:
    struct State {
        std::weak_ptr<IJSRuntime> Runtime;
        std::uint64_t Id;
        bool Disposed;
    };

    std::shared_ptr<IJSRuntime> RequireRuntime() const;

    std::shared_ptr<State> state_;
};

}  // namespace Velmora::Components
