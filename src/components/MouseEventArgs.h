#pragma once

#include "components/EventArgs.h"

namespace Velmora::Components {

// Arguments of mouse events (click, dblclick, mousedown, mouseup, mousemove, contextmenu, ...).
struct MouseEventArgs : EventArgs {
    double ClientX = 0;
    double ClientY = 0;
    double ScreenX = 0;
    double ScreenY = 0;
    double OffsetX = 0;
    double OffsetY = 0;
    double PageX = 0;
    double PageY = 0;
    long Detail = 0;
    long Button = 0;
    long Buttons = 0;
    bool CtrlKey = false;
    bool ShiftKey = false;
    bool AltKey = false;
    bool MetaKey = false;
};

}  // namespace Velmora::Components
