#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Runtime {

// The ISO 8601 extended forms the JSON codec writes and reads: "2024-03-01", "2024-03-01T09:30",
// "2024-03-01T09:30:15", with an optional fraction of up to seven digits (more are accepted and
// cut), then nothing, "Z", or an offset "+02:00" / "-0530" / "+02". Times are tick counts: 100 ns
// units since 0001-01-01T00:00:00.
class Iso8601 {
public:
    enum class ZoneKind { None, Utc, Offset };

    struct Parsed {
        std::int64_t ClockTicks = 0;  // the date and time of day as written
        ZoneKind Zone = ZoneKind::None;
        int OffsetMinutes = 0;  // for ZoneKind::Offset; zero for "Z"
    };

    static std::optional<Parsed> Parse(std::string_view text);

    // "yyyy-MM-ddTHH:mm:ss" with the fraction of a second written only when it is not zero and
    // without trailing zeros; nothing follows.
    static std::string FormatClock(std::int64_t clockTicks);
    // "+hh:mm" or "-hh:mm".
    static std::string FormatOffset(int offsetMinutes);
};

}  // namespace Velmora::Runtime
