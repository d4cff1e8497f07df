/*
 * Exercises AES-CBC encryption and gzip compression through round trips, samples made by other
 * tools, and damaged input. Plain data comes from a seeded generator and repeats between runs,
 * while generated keys and IVs are new each time. Two small adapters give the copying and the
 * in-place decryption one signature, so a loop over a table can demand the same bytes and the same
 * kind of exception from both. The tests share only constants and helper functions, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/text/Base64.h"
#include "runtime/text/FormatException.h"
#include "shared/utilities/CryptographicException.h"
#include "shared/utilities/EncryptionHelper.h"
#include "shared/utilities/InvalidDataException.h"

namespace {

using Velmora::Runtime::Base64;
using Velmora::Runtime::FormatException;
using Velmora::Shared::Utilities::CryptographicException;
using Velmora::Shared::Utilities::EncryptionHelper;
using Velmora::Shared::Utilities::InvalidDataException;
using Bytes = std::vector<std::uint8_t>;

// The sequence of std::mt19937 is fixed by the standard, so a size and seed give the same bytes on
// every platform. Calls with one seed share their beginning: 32 bytes are the first 32 of a
// 100-byte call. The cast keeps the low eight bits of each number.
Bytes RandomBytes(std::size_t size, unsigned seed = 7) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

Bytes BytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The IV takes 16 bytes, and the padding adds 1 to 16 bytes, a whole block when the data already
// fills its last one. Integer division gives this: 15 bytes make 16 + 16 * 1 = 32, and 16 bytes
// make 16 + 16 * 2 = 48.
std::size_t ExpectedBlobSize(std::size_t plainSize) {
    return 16 + 16 * (plainSize / 16 + 1);
}

// The in-place form as the cache uses it: the blob split into its IV and its ciphertext.
Bytes DecryptInPlace(const Bytes& blob, std::string_view key) {
    // Keeps the split in range for blobs shorter than an IV. For 15 bytes the IV part is all 15
    // and the ciphertext is empty, so the helper itself gets to reject the input.
    const std::size_t ivSize = std::min<std::size_t>(blob.size(), EncryptionHelper::BlockSizeBytes);
    // The ciphertext goes in as a fresh vector that may be overwritten. The caller's blob stays
    // unchanged and can be decrypted again by the next form.
    return EncryptionHelper::DecryptInPlace(std::span<const std::uint8_t>(blob).first(ivSize),
                                            Bytes(blob.begin() + ivSize, blob.end()), key);
}

Bytes DecryptCopying(const Bytes& blob, std::string_view key) {
    return EncryptionHelper::Decrypt(blob, key);
}

// Every decryption test runs both forms: they read one format and fail alike.
struct Decryptor {
    const char* name;
    // A plain function pointer, which lets the table below be constexpr.
    Bytes (*decrypt)(const Bytes&, std::string_view);
};
constexpr Decryptor Decryptors[] = {{"copying", DecryptCopying}, {"in place", DecryptInPlace}};

// Standard Base64 of the bytes 0x00 to 0x1f.
constexpr std::string_view FixedKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

TEST(EncryptionHelperTest, GeneratedKeysAre44CharactersOf32RandomBytes) {
    const std::string first = EncryptionHelper::GenerateKey();
    const std::string second = EncryptionHelper::GenerateKey();
    EXPECT_EQ(first.size(), 44u);
    // Base64 writes four characters for each started group of three bytes, so 32 bytes need 11
    // groups, hence the 44 characters.
    EXPECT_EQ(Base64::Decode(first).size(), 32u);
    EXPECT_NE(first, second);
}

TEST(EncryptionHelperTest, RoundTripsAndFollowsTheLengthFormula) {
    const std::string key = EncryptionHelper::GenerateKey();
    // The small sizes sit on and beside block boundaries, where padding errors show. The largest
    // leaves a remainder of 3, so a long input also ends inside a block.
    for (std::size_t size :
         {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1024u * 1024u, 5u * 1024u * 1024u + 3u}) {
        SCOPED_TRACE(size);
        const Bytes plain = RandomBytes(size);
        const Bytes blob = EncryptionHelper::Encrypt(plain, key);
        EXPECT_EQ(blob.size(), ExpectedBlobSize(size));
        for (const auto& form : Decryptors) EXPECT_EQ(form.decrypt(blob, key), plain) << form.name;
    }
}

// Pieces small enough to stay in the core's cache, the IV first; a sink that fails ends it.
TEST(EncryptionHelperTest, EncryptsIntoASinkPieceByPiece) {
    const std::string key = EncryptionHelper::GenerateKey();
    // Large enough to need several pieces: 307205 bytes become 307216 of ciphertext, at least five
    // pieces at the 64 KiB limit checked below, besides the IV.
    const Bytes plain = RandomBytes(300 * 1024 + 5);
    Bytes blob;
    std::vector<std::size_t> pieces;
    EncryptionHelper::EncryptTo(plain, key, [&](std::span<const std::uint8_t> piece) {
        pieces.push_back(piece.size());
        blob.insert(blob.end(), piece.begin(), piece.end());
    });
    EXPECT_EQ(pieces.front(), EncryptionHelper::BlockSizeBytes);
    EXPECT_LE(*std::max_element(pieces.begin(), pieces.end()), 64u * 1024u);
    // Here the helper's own size formula is held against the bytes really delivered, not against
    // the test's ExpectedBlobSize.
    EXPECT_EQ(blob.size(), EncryptionHelper::BlobSize(plain.size()));
    EXPECT_EQ(EncryptionHelper::Decrypt(blob, key), plain);

    int calls = 0;
    EXPECT_THROW(EncryptionHelper::EncryptTo(plain, key,
                                             [&](std::span<const std::uint8_t>) {
                                                 // The first call receives the IV, so the failure
                                                 // hits the first piece of ciphertext. The count
                                                 // staying at 2 shows that the exception reaches the
                                                 // caller and nothing more is delivered after it.
                                                 if (++calls == 2) throw std::runtime_error("full");
                                             }),
                 std::runtime_error);
    EXPECT_EQ(calls, 2);
}

TEST(EncryptionHelperTest, EachEncryptionUsesAFreshIv) {
    const std::string key = EncryptionHelper::GenerateKey();
    const Bytes plain = BytesOf("the same document twice");
    const Bytes first = EncryptionHelper::Encrypt(plain, key);
    const Bytes second = EncryptionHelper::Encrypt(plain, key);
    // The first 16 bytes are the IV. In CBC mode a repeated IV under the same key would give equal
    // blobs for equal documents and so reveal that they match.
    EXPECT_NE(Bytes(first.begin(), first.begin() + 16), Bytes(second.begin(), second.begin() + 16));
    EXPECT_NE(first, second);
    EXPECT_EQ(EncryptionHelper::Decrypt(first, key), plain);
    EXPECT_EQ(EncryptionHelper::Decrypt(second, key), plain);
}

// A blob made by the standard tool (openssl enc -aes-256-cbc) with a known key and IV: the format
// is IV then AES-256-CBC/PKCS#7 ciphertext, nothing else.
TEST(EncryptionHelperTest, DecryptsABlobWrittenByAnotherImplementation) {
    Bytes blob = {0xf0, 0xe0, 0xd0, 0xc0, 0xb0, 0xa0, 0x90, 0x80,
                  0x70, 0x60, 0x50, 0x40, 0x30, 0x20, 0x10, 0x00};
    const Bytes cipherText = {0xf1, 0xa0, 0x51, 0x20, 0xea, 0x91, 0x7e, 0x47, 0x8d, 0x71,
                              0x00, 0x6c, 0xeb, 0x3c, 0x0c, 0x5b, 0x62, 0xd4, 0x79, 0x1e,
                              0xa4, 0x1c, 0x4f, 0x0b, 0x4e, 0x87, 0x8b, 0x03, 0xcf, 0x24,
                              0x8e, 0x7d, 0xb5, 0xab, 0x8b, 0x8c, 0x7d, 0x3f, 0x6c, 0x28,
                              0x42, 0xdc, 0x04, 0xba, 0xd1, 0x84, 0xbf, 0x4f};
    // The 33-character text pads to 48 bytes, so the blob is 16 + 48 = 64. Round trips alone would
    // pass even if both directions shared a mistake; this fixed sample would not.
    blob.insert(blob.end(), cipherText.begin(), cipherText.end());
    for (const auto& form : Decryptors) {
        EXPECT_EQ(form.decrypt(blob, FixedKey), BytesOf("Offline cache blob, format check."))
            << form.name;
    }
}

TEST(EncryptionHelperTest, ShorterKeysSelectAes128And192) {
    for (std::size_t keySize : {16u, 24u}) {
        SCOPED_TRACE(keySize);
        // Seed 3 keeps the key from being the beginning of the plain data, which uses the default
        // seed. The key length changes the cipher but not the block size, so 40 bytes still give a
        // 64-byte blob.
        const std::string key = Base64::Encode(RandomBytes(keySize, 3));
        const Bytes plain = RandomBytes(40);
        const Bytes blob = EncryptionHelper::Encrypt(plain, key);
        EXPECT_EQ(blob.size(), ExpectedBlobSize(plain.size()));
        EXPECT_EQ(EncryptionHelper::Decrypt(blob, key), plain);
    }
}

TEST(EncryptionHelperTest, UnusableKeysFailWithTheirOwnErrors) {
    const Bytes plain = BytesOf("data");
    // Made with a usable key, so that the decryption failures below can only come from the key.
    // Text that is not Base64 fails while decoding; text that decodes to ten bytes fails later, as
    // no AES key has that length.
    const Bytes blob = EncryptionHelper::Encrypt(plain, FixedKey);
    const std::string tenBytes = Base64::Encode(RandomBytes(10));

    EXPECT_THROW(EncryptionHelper::Encrypt(plain, "not base64!"), FormatException);
    EXPECT_THROW(EncryptionHelper::Decrypt(blob, "not base64!"), FormatException);
    EXPECT_THROW(EncryptionHelper::Encrypt(plain, tenBytes), CryptographicException);
    EXPECT_THROW(EncryptionHelper::Decrypt(blob, tenBytes), CryptographicException);
    EXPECT_THROW(EncryptionHelper::Encrypt(plain, ""), CryptographicException);
}

// Without an authentication tag a wrong key passes the padding check now and then (about one
// time in 256) and yields garbage; it must never yield the plain data or crash, and across
// several keys the padding check must catch it.
TEST(EncryptionHelperTest, AWrongKeyFailsCleanly) {
    const Bytes plain = RandomBytes(100);
    const Bytes blob = EncryptionHelper::Encrypt(plain, FixedKey);
    for (const auto& form : Decryptors) {
        SCOPED_TRACE(form.name);
        int failures = 0;
        for (int attempt = 0; attempt < 8; ++attempt) {
            try {
                // A key that slips past the padding check must still give different data. Only
                // CryptographicException is caught, so another exception type ends the test as a
                // failure.
                EXPECT_NE(form.decrypt(blob, EncryptionHelper::GenerateKey()), plain);
            } catch (const CryptographicException&) {
                ++failures;
            }
        }
        // All eight random keys passing the padding check has a chance of about 1 in 256 to the
        // eighth power, so this does not fail by bad luck in practice.
        EXPECT_GT(failures, 0);
    }
}

TEST(EncryptionHelperTest, DamagedBlobsFailCleanly) {
    const Bytes blob = EncryptionHelper::Encrypt(RandomBytes(50), FixedKey);
    // Two whole blocks ending in a zero byte: without its padding block it ends in no valid
    // padding.
    Bytes endsInZero = RandomBytes(32);
    endsInZero.back() = 0;
    // The 32 bytes give a 64-byte blob, and cutting the last 16 leaves the IV and two whole
    // blocks. The final zero matters: a last byte of 1, for instance, would count as valid padding
    // and be accepted.
    const Bytes zeroBlob = EncryptionHelper::Encrypt(endsInZero, FixedKey);
    struct Case {
        const char* name;
        Bytes blob;
        // Chooses the expected exception: a blob too short to hold an IV is a bad argument, while
        // one with a full IV but unusable ciphertext is a cryptographic failure.
        bool isArgumentError;
    };
    const Case cases[] = {
        {"empty", {}, true},
        {"shorter than the IV", Bytes(blob.begin(), blob.begin() + 15), true},
        {"IV only", Bytes(blob.begin(), blob.begin() + 16), false},
        {"cut inside a block", Bytes(blob.begin(), blob.end() - 1), false},
        {"padding block missing", Bytes(zeroBlob.begin(), zeroBlob.end() - 16), false},
        {"one byte too many",
         [&] {
             // Copies first, because the other rows need the 80-byte blob intact. The extra byte
             // makes 65 bytes of ciphertext, which is not a multiple of 16.
             Bytes longer = blob;
             longer.push_back(0);
             return longer;
         }(),
         false},
    };
    for (const auto& form : Decryptors) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ": " + c.name);
            if (c.isArgumentError) {
                EXPECT_THROW(form.decrypt(c.blob, FixedKey), std::invalid_argument);
            } else {
                EXPECT_THROW(form.decrypt(c.blob, FixedKey), CryptographicException);
            }
        }
    }
}

TEST(EncryptionHelperTest, CompressWritesGzipThatDecompressesToTheInput) {
    for (const Bytes& data :
         {Bytes{}, BytesOf("hello, hello, hello, hello"), RandomBytes(1 << 20)}) {
        SCOPED_TRACE(data.size());
        const Bytes compressed = EncryptionHelper::Compress(data);
        // A gzip member has at least a 10-byte header and an 8-byte trailer. Stopping here also
        // protects the two index checks that follow.
        ASSERT_GE(compressed.size(), 18u);
        EXPECT_EQ(compressed[0], 0x1f);
        EXPECT_EQ(compressed[1], 0x8b);
        EXPECT_EQ(EncryptionHelper::Decompress(compressed), data);
    }
}

TEST(EncryptionHelperTest, DecompressReadsForeignAndConcatenatedGzip) {
    // Written by another gzip implementation.
    const Bytes foreign = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03,
                           0x4b, 0xaf, 0xca, 0x2c, 0x50, 0xc8, 0xcc, 0x2b, 0x49, 0x2d,
                           0xca, 0x2f, 0x50, 0x48, 0xce, 0x48, 0x4d, 0xce, 0x06, 0x00,
                           0xcc, 0x6b, 0xa2, 0xef, 0x12, 0x00, 0x00, 0x00};
    EXPECT_EQ(EncryptionHelper::Decompress(foreign), BytesOf("gzip interop check"));

    Bytes twoMembers = EncryptionHelper::Compress(BytesOf("first "));
    const Bytes second = EncryptionHelper::Compress(BytesOf("second"));
    // Gzip allows members to follow one another, and a reader must join their contents. One that
    // stopped after the first trailer would return only "first ".
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    EXPECT_EQ(EncryptionHelper::Decompress(twoMembers), BytesOf("first second"));
}

TEST(EncryptionHelperTest, DecompressRejectsDamagedData) {
    const Bytes compressed = EncryptionHelper::Compress(RandomBytes(5000));
    Bytes corrupted = compressed;
    corrupted[3] = 0xff;  // reserved flag bits
    // Nine bytes are the 8-byte trailer and the last byte of the compressed data, so the stream
    // itself is cut short, not just its checksum and length.
    EXPECT_THROW(EncryptionHelper::Decompress(Bytes(compressed.begin(), compressed.end() - 9)),
                 InvalidDataException);
    EXPECT_THROW(EncryptionHelper::Decompress(corrupted), InvalidDataException);
    EXPECT_THROW(EncryptionHelper::Decompress(BytesOf("plain text, not gzip")),
                 InvalidDataException);
}

}  // namespace
