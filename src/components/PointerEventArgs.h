#pragma once

#include <string>

#include "components/MouseEventArgs.h"

namespace Velmora::Components {

// Arguments of pointer events; `PointerType` is "mouse", "pen" or "touch".
struct PointerEventArgs : MouseEventArgs {
    long PointerId = 0;
    double Width = 0;
    double Height = 0;
    double Pressure = 0;
    double TiltX = 0;
    double TiltY = 0;
    std::string PointerType;
    bool IsPrimary = false;
};

}  // namespace Velmora::Components
