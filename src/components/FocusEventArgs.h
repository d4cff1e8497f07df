#pragma once

#include "components/EventArgs.h"

namespace Velmora::Components {

// Arguments of focus, blur, focusin and focusout.
struct FocusEventArgs : EventArgs {};

}  // namespace Velmora::Components
