#pragma once

#include <string>

#include "components/EventArgs.h"

namespace Velmora::Components {

// Arguments of keydown, keyup and keypress: `Key` is the produced value ("Enter", "a"), `Code`
// the physical key ("KeyA").
struct KeyboardEventArgs : EventArgs {
    std::string Key;
    std::string Code;
    long Location = 0;
    bool Repeat = false;
    bool CtrlKey = false;
    bool ShiftKey = false;
    bool AltKey = false;
    bool MetaKey = false;
};

}  // namespace Velmora::Components
