#pragma once

#include <boost/json/object.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DevServer {

// Issues and checks compact JWTs signed with HMAC-SHA256 (alg HS256) under the dev server's
// signing key.
class JwtSigner {
public:
    using Clock = std::chrono::system_clock;

    // The key must hold at least 32 bytes (std::invalid_argument otherwise).
    JwtSigner(std::vector<std::uint8_t> key, std::string issuer);

    // Adds iss, iat, exp and a random jti to `claims` and signs them.
    std::string Issue(boost::json::object claims, std::chrono::seconds lifetime,
                      Clock::time_point now = Clock::now()) const;

    // The claims of a token signed with this key, for this issuer, with HS256 and not expired;
    // nothing for any other text.
    std::optional<boost::json::object> Verify(std::string_view token,
                                              Clock::time_point now = Clock::now()) const;

private:
    std::string Signature(std::string_view signingInput) const;

    std::vector<std::uint8_t> key_;
    std::string issuer_;
};

}  // namespace Velmora::DevServer
