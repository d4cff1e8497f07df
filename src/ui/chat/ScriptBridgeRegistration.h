#pragma once

#include <string_view>

#include "components/interop/CallbackReference.h"
#include "components/interop/IJSRuntime.h"
#include "runtime/tasks/Task.h"

namespace Velmora::UI::Chat {

// How a script bridge registers with the page after its first render and leaves when disposed.
// Failures (a page without the script) are swallowed: the bridge then receives no calls.
class ScriptBridgeRegistration {
public:
    template <class T>
    static Runtime::Task<> RegisterAsync(Velmora::Components::IJSRuntime& js, T& bridge,
                                         Velmora::Components::CallbackReference<T>& reference,
                                         std::string_view registerFunction) {
        try {
            reference = Velmora::Components::CallbackReference<T>::Create(bridge);
            co_await js.InvokeVoidAsync(registerFunction, reference);
        } catch (...) {
        }
    }

    template <class T>
    static Runtime::Task<> UnregisterAsync(Velmora::Components::IJSRuntime& js,
                                           Velmora::Components::CallbackReference<T>& reference,
                                           std::string_view unregisterFunction) {
        try {
            co_await js.InvokeVoidAsync(unregisterFunction);
        } catch (...) {
        }
        reference.Dispose();
    }
};

}  // namespace Velmora::UI::Chat
