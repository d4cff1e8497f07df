/*
 * Focusing is an ordinary void script call, with the element crossing as tagged JSON.
 */
#include "components/interop/IJSRuntime.h"

namespace Velmora::Components {

Runtime::Task<> IJSRuntime::FocusAsync(ElementReference element, bool preventScroll) {
    return InvokeVoidAsync(InteropProtocol::FocusFunction, element, preventScroll);
}

}  // namespace Velmora::Components
