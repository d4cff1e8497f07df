#pragma once

#include "server-model/modeling/DateTime.h"

namespace Velmora::ServerModel::Modeling {

// A date and time of day together with its offset from UTC.
struct DateTimeOffset {
    DateTime LocalDateTime;
    int OffsetMinutes = 0;

    bool operator==(const DateTimeOffset&) const = default;
};

}  // namespace Velmora::ServerModel::Modeling
