#pragma once

#include <cstdint>

#include "components/EventArgs.h"

namespace Velmora::Components {

// Arguments of load, progress, loadend and error events of media and images.
struct ProgressEventArgs : EventArgs {
    bool LengthComputable = false;
    std::int64_t Loaded = 0;
    std::int64_t Total = 0;
};

}  // namespace Velmora::Components
