#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Shared::Utilities {

// Whole-array AES encryption for the offline document cache, plus gzip helpers.
//
// Blob format (the cache's file format): the 16-byte IV, then the AES-CBC ciphertext of the data
// with PKCS#7 padding; no header, length or tag. A blob of n plain bytes is
// 16 + 16 * (n / 16 + 1) bytes long. Keys are standard Base64 with padding; GenerateKey makes
// 32-byte (AES-256) keys, while 16- and 24-byte keys select AES-128 and AES-192.
//
// Errors: a key that is not Base64 throws Runtime::FormatException; a key of another length, a
// damaged blob or a failed padding check (usually a wrong key) throws CryptographicException; a
// blob shorter than one IV throws std::invalid_argument. Without an authentication tag a wrong key
// can, rarely, pass the padding check and yield garbage.
class EncryptionHelper {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::size_t KeySizeBytes = 32;
    static constexpr std::size_t BlockSizeBytes = 16;

    // Receives a blob's bytes in order, a piece at a time; a piece is valid only during the call.
    using BlobSink = std::function<void(std::span<const std::uint8_t> piece)>;

    static std::string GenerateKey();
    static Bytes Encrypt(std::span<const std::uint8_t> data, std::string_view key);
    // The blob Encrypt makes, handed to `sink` in pieces as the cipher produces them (the IV
    // first), so that it can be written out without a buffer as large as the data: the cipher
    // writes into a buffer that stays in the core's cache. Throws as Encrypt does; what `sink`
    // throws ends the encryption.
    static void EncryptTo(std::span<const std::uint8_t> data, std::string_view key,
                          const BlobSink& sink);
    // The size of the blob of `plainSize` bytes.
    static constexpr std::size_t BlobSize(std::size_t plainSize) {
        return BlockSizeBytes + (plainSize / BlockSizeBytes + 1) * BlockSizeBytes;
    }
    static Bytes Decrypt(std::span<const std::uint8_t> blob, std::string_view key);
    // Decrypts a blob that the caller has split into its IV and its ciphertext, in the
    // ciphertext's own buffer, which is returned holding the plain text. For callers that read
    // the blob themselves and need no copy of it: no second buffer as large as the data is
    // allocated or touched. Throws as Decrypt does; the buffer is wiped when decryption fails.
    static Bytes DecryptInPlace(std::span<const std::uint8_t> iv, Bytes cipherText,
                                std::string_view key);

    // gzip (RFC 1952) at zlib's default level; Decompress accepts concatenated members and
    // throws InvalidDataException for a damaged or truncated stream.
    static Bytes Compress(std::span<const std::uint8_t> data);
    static Bytes Decompress(std::span<const std::uint8_t> data);
};

}  // namespace Velmora::Shared::Utilities
