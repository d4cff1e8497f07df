#pragma once

#include <cstdint>

namespace Velmora::ServerModel::Modeling {

// A date and time of day without offset, as the server's entities hold it. Its zero value is the
// smallest date and time, 0001-01-01 00:00:00. It only carries values: the model layer never does
// calendar arithmetic.
struct DateTime {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    std::int32_t FractionTicks = 0;  // 100-nanosecond units within the second, 0 to 9 999 999

    bool operator==(const DateTime&) const = default;
};

}  // namespace Velmora::ServerModel::Modeling
