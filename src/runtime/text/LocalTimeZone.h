#pragma once

#include <cstdint>

namespace Velmora::Runtime {

// The machine's time zone (the TZ environment variable or /etc/localtime), as offsets from UTC
// in minutes at a given instant or local clock time; tick counts as in DateTime.
class LocalTimeZone {
public:
    static int OffsetMinutesAtUtc(std::int64_t utcTicks);
    // A local clock time that a change of offset skips or repeats gets one of the two offsets.
    static int OffsetMinutesAtLocal(std::int64_t localTicks);
};

}  // namespace Velmora::Runtime
