#pragma once

#include <chrono>

namespace Velmora::Runtime {

// `now + delay` without overflow: a delay beyond what the clock can count gives the clock's
// last time point, which the timers treat as never; a negative delay gives `now`.
template <class TimePoint>
TimePoint SaturatingDeadline(TimePoint now, std::chrono::milliseconds delay) {
    if (delay <= std::chrono::milliseconds::zero()) return now;
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(TimePoint::max() - now);
    if (delay >= room) return TimePoint::max();
    return now + delay;
}

}  // namespace Velmora::Runtime
