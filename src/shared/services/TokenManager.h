#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

namespace Velmora::Shared::Services {

// Reads the claims of a JWT access token without validating it: the server checks signature,
// issuer and lifetime; the client only needs the claims and an expiry estimate.
//
// Claim values are the JSON texts of the payload's members: strings without quotes, numbers and
// booleans as written, null as the empty string, objects as compact JSON. An array member yields
// one claim per element, so the map keeps its last element; of two equal member names the later
// value wins. An unreadable token throws MalformedTokenException.
class TokenManager {
public:
    using ClaimMap = std::map<std::string, std::string, std::less<>>;
    using Clock = std::chrono::system_clock;

    ClaimMap GetClaimsFromToken(std::string_view token) const;

    // The claim's value (exact, case-sensitive type), or the empty string when it is absent.
    std::string GetEntitlement(std::string_view token, std::string_view claimType) const;

    // True for an empty token (nothing to decode), for a token without exp, and when exp lies
    // strictly before the current time; a token expiring exactly now is still valid.
    bool IsTokenExpired(std::string_view token) const;
    bool IsTokenExpired(std::string_view token, Clock::time_point now) const;
};

}  // namespace Velmora::Shared::Services
