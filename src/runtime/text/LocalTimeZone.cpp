#include "runtime/text/LocalTimeZone.h"

#include <ctime>
#include <mutex>

#include "runtime/text/DateTime.h"

namespace Velmora::Runtime {

namespace {

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

int OffsetAtUnixSeconds(std::time_t seconds) {
    static std::once_flag zoneRead;
    std::call_once(zoneRead, [] { tzset(); });
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace

int LocalTimeZone::OffsetMinutesAtUtc(std::int64_t utcTicks) {
    const std::int64_t seconds =
        FloorDiv(utcTicks - DateTime::UnixEpochTicks, DateTime::TicksPerSecond);
    return OffsetAtUnixSeconds(static_cast<std::time_t>(seconds));
}

int LocalTimeZone::OffsetMinutesAtLocal(std::int64_t localTicks) {
    // Guess with the offset at the local time read as UTC, then settle on an offset that maps
    // back to the same local time; a skipped local time keeps the earlier offset.
    const int guess = OffsetMinutesAtUtc(localTicks);
    const std::int64_t utcGuess = localTicks - guess * DateTime::TicksPerMinute;
    const int settled = OffsetMinutesAtUtc(utcGuess);
    if (settled == guess) return guess;
    const std::int64_t utcSettled = localTicks - settled * DateTime::TicksPerMinute;
    return OffsetMinutesAtUtc(utcSettled) == settled ? settled : guess;
}

}  // namespace Velmora::Runtime
