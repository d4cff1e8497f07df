#include "server-model/modeling/Decimal.h"

#include <cstdlib>

namespace Velmora::ServerModel::Modeling {

std::string Decimal::ToString() const {
    const bool negative = Units < 0;
    // Work on the magnitude as unsigned so that the smallest int64 does not overflow.
    const auto magnitude =
        negative ? static_cast<std::uint64_t>(-(Units + 1)) + 1 : static_cast<std::uint64_t>(Units);
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= Scale) digits.insert(0, Scale + 1 - digits.size(), '0');
    if (Scale > 0) digits.insert(digits.size() - Scale, 1, '.');
    return negative ? "-" + digits : digits;
}

}  // namespace Velmora::ServerModel::Modeling
