#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmora::DevServer {

class SampleData;

// The dev server's sign-in configuration, read from auth/config.json of its data folder:
//
//     {"signingKey": "<Base64, at least 32 bytes>", "issuer": "...",
//      "accessTokenSeconds": 900, "refreshTokenSeconds": 2592000}
//
// The signing key lives only here; the client never sees it. Without the file (a data folder
// that has none) a random key is made for the run.
struct AuthSettings {
    std::vector<std::uint8_t> SigningKey;
    std::string Issuer = "velmora-devserver";
    std::chrono::seconds AccessTokenLifetime{900};
    std::chrono::seconds RefreshTokenLifetime{30 * 24 * 3600};

    // Throws std::runtime_error for a file that exists but is unusable.
    static AuthSettings Load(const SampleData& data);
};

}  // namespace Velmora::DevServer
