#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Velmora::ServerModel::Modeling {

// A 128-bit unique identifier, its bytes in the order of its canonical text form.
struct Guid {
    std::array<std::uint8_t, 16> Bytes{};

    bool operator==(const Guid&) const = default;

    // Canonical lower-case text: 8-4-4-4-12 hexadecimal digits.
    std::string ToString() const;
};

}  // namespace Velmora::ServerModel::Modeling
