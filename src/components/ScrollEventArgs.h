#pragma once

#include "components/EventArgs.h"

namespace Velmora::Components {

// Arguments of scroll: the scrolled element's position and extent.
struct ScrollEventArgs : EventArgs {
    double ScrollTop = 0;
    double ScrollLeft = 0;
    double ScrollHeight = 0;
    double ScrollWidth = 0;
    double ClientHeight = 0;
    double ClientWidth = 0;
};

}  // namespace Velmora::Components
