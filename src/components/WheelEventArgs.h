/*
 * Extends the mouse event data with wheel deltas and their mode, zero by default.
 */
#pragma once

#include "components/MouseEventArgs.h"

namespace Velmora::Components {

struct WheelEventArgs : MouseEventArgs {
    double DeltaX = 0;
    double DeltaY = 0;
    double DeltaZ = 0;
    long DeltaMode = 0;
};

}  // namespace Velmora::Components
