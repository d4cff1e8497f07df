#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Runtime {

// A 128-bit unique identifier, its bytes in the order of its canonical text form.
struct Guid {
    std::array<std::uint8_t, 16> Bytes{};

    bool operator==(const Guid&) const = default;

    // A random (version 4, RFC 4122 variant) identifier from the kernel's CSPRNG.
    static Guid NewGuid();

    // Canonical lower-case text: 8-4-4-4-12 hexadecimal digits.
    std::string ToString() const;

    // Reads the canonical 8-4-4-4-12 form, in either case; nothing else is accepted.
    static std::optional<Guid> TryParse(std::string_view text);
};

}  // namespace Velmora::Runtime
