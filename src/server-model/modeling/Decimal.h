#pragma once

#include <cstdint>
#include <string>

namespace Velmora::ServerModel::Modeling {

// A decimal fixed-point number: Units scaled down by 10^Scale (Units 15, Scale 1 is 1.5).
struct Decimal {
    std::int64_t Units = 0;
    std::uint8_t Scale = 0;

    bool operator==(const Decimal&) const = default;

    // Plain decimal text with exactly Scale digits after the point ("1.50" for 150 at scale 2).
    std::string ToString() const;
};

}  // namespace Velmora::ServerModel::Modeling
