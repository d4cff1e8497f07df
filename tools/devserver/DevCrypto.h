#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::DevServer {

// The few cryptographic steps of the dev server's sign-in, on OpenSSL.
class DevCrypto {
public:
    // `byteCount` random bytes as Base64url text.
    static std::string RandomToken(std::size_t byteCount = 32);
    static std::vector<std::uint8_t> RandomBytes(std::size_t byteCount);
    static std::string Sha256Hex(std::string_view text);
    static std::vector<std::uint8_t> HmacSha256(std::span<const std::uint8_t> key,
                                                std::string_view data);
    // Compares in time that does not depend on where the texts differ.
    static bool FixedTimeEquals(std::string_view left, std::string_view right);

    // "pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>". The default count suits the
    // sample accounts of a loopback development server, not a production store.
    static std::string HashPassword(std::string_view password, int iterations = 10000);
    // False for a wrong password and for a hash text of another form.
    static bool VerifyPassword(std::string_view password, std::string_view passwordHash);
};

}  // namespace Velmora::DevServer
