#pragma once

#include <cstdint>

namespace Velmora::ServerModel::Modeling {

// An identity column: the database numbers new rows from Seed in steps of Increment.
struct IdentityColumn {
    std::int64_t Seed = 1;
    std::int32_t Increment = 1;

    bool operator==(const IdentityColumn&) const = default;
};

}  // namespace Velmora::ServerModel::Modeling
