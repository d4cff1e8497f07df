#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Runtime {

// The value of an Authorization header: a scheme and its parameter ("Bearer <token>").
struct AuthenticationHeaderValue {
    std::string Scheme;
    std::string Parameter;

    std::string ToString() const;
    // Splits "Scheme parameter" at the first space; nullopt for an empty value.
    static std::optional<AuthenticationHeaderValue> Parse(std::string_view value);

    friend bool operator==(const AuthenticationHeaderValue&,
                           const AuthenticationHeaderValue&) = default;
};

}  // namespace Velmora::Runtime
