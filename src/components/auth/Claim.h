#pragma once

#include <string>

namespace Velmora::Components {

// One statement about a user: its type (such as "email") and value.
struct Claim {
    std::string Type;
    std::string Value;

    friend bool operator==(const Claim&, const Claim&) = default;
};

}  // namespace Velmora::Components
