/*
 * Wraps OpenSSL for random tokens, digests, message codes and password hashes, turning each failed
 * OpenSSL call into a std::runtime_error. HashPassword and VerifyPassword share Pbkdf2 and one
 * text form with four fields: the first writes salt and iteration count into the text, and the
 * second reads them back to repeat the derivation. No state is kept between calls.
 */
#include "devserver/DevCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>

#include "runtime/text/Base64.h"

namespace Velmora::DevServer {

namespace {

constexpr std::string_view PasswordScheme = "pbkdf2-sha256";
constexpr std::size_t SaltSize = 16;
constexpr std::size_t PasswordHashSize = 32;

std::vector<std::uint8_t> Pbkdf2(std::string_view password, std::span<const std::uint8_t> salt,
                                 int iterations) {
    std::vector<std::uint8_t> hash(PasswordHashSize);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(hash.size()), hash.data()) != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return hash;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // At the last part end is npos, and the huge count is cut by substr to what remains. Empty
        // parts are kept: "a$$b" gives three, and empty text gives one. The parts are views, valid
        // only while the caller's text lives.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::vector<std::uint8_t> DevCrypto::RandomBytes(std::size_t byteCount) {
    std::vector<std::uint8_t> bytes(byteCount);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes available");
    }
    return bytes;
}

std::string DevCrypto::RandomToken(std::size_t byteCount) {
    return Runtime::Base64::UrlEncode(RandomBytes(byteCount));
}

std::string DevCrypto::Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: byte 0x3C becomes "3c", so the 32-byte digest gives 64 characters.
        hex += Digits[digest[i] >> 4];
        hex += Digits[digest[i] & 0x0F];
    }
    return hex;
}

std::vector<std::uint8_t> DevCrypto::HmacSha256(std::span<const std::uint8_t> key,
                                                std::string_view data) {
    std::vector<std::uint8_t> mac(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(),
             &size) == nullptr) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    // The buffer starts at the largest digest size OpenSSL knows; cutting it to the written size
    // leaves the 32 bytes of SHA-256.
    mac.resize(size);
    return mac;
}

bool DevCrypto::FixedTimeEquals(std::string_view left, std::string_view right) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths must be
    // ruled out first.
    return left.size() == right.size() &&
           CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0;
}

std::string DevCrypto::HashPassword(std::string_view password, int iterations) {
    const auto salt = RandomBytes(SaltSize);
    // The dollar sign is not in the Base64 alphabet, so it cannot occur inside a field. A fresh
    // salt makes two hashes of one password differ.
    return std::string(PasswordScheme) + '$' + std::to_string(iterations) + '$' +
           Runtime::Base64::Encode(salt) + '$' +
           Runtime::Base64::Encode(Pbkdf2(password, salt, iterations));
}

bool DevCrypto::VerifyPassword(std::string_view password, std::string_view passwordHash) {
    const auto parts = Split(passwordHash, '$');
    if (parts.size() != 4 || parts[0] != PasswordScheme) return false;
    int iterations = 0;
    const auto [end, error] =
        std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The count comes from the stored text, so hashes made with different counts can be verified
    // side by side. "10000x", "0" and an empty field are refused before any derivation.
    if (error != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1) {
        return false;
    }
    const auto salt = Runtime::Base64::TryDecode(parts[2]);
    const auto expected = Runtime::Base64::TryDecode(parts[3]);
    // The length check is what allows the comparison below to read 32 bytes from both buffers.
    if (!salt || !expected || expected->size() != PasswordHashSize) return false;
    const auto actual = Pbkdf2(password, *salt, iterations);
    return CRYPTO_memcmp(actual.data(), expected->data(), actual.size()) == 0;
}

}  // namespace Velmora::DevServer
