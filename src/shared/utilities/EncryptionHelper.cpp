/*
 * Encrypts and decrypts whole byte arrays with AES-CBC through OpenSSL, and packs and unpacks gzip
 * through zlib. Encrypting turns the key text into KeyBytes, sets up a cipher context and lets
 * TransformAll move the data through a small staging buffer to a sink; Encrypt is EncryptTo with a
 * sink that appends to a vector. Decrypt takes the same staged path, while DecryptInPlace
 * overwrites the ciphertext buffer and checks the padding itself. The gzip pair shares helpers
 * that keep the zlib stream and the growing output vector in step. No state is kept between calls.
 */
#include "shared/utilities/EncryptionHelper.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

#include "runtime/text/Base64.h"
#include "shared/utilities/CryptographicException.h"
#include "shared/utilities/InvalidDataException.h"

namespace Velmora::Shared::Utilities {
namespace {

using Bytes = EncryptionHelper::Bytes;

// Takes the oldest entry of OpenSSL's per-thread error queue as the reason, then empties the queue
// so that leftovers of this failure are not reported as the cause of a later one.
[[noreturn]] void ThrowOpenSslError(const char* what) {
    std::string message = what;
    if (unsigned long code = ERR_get_error(); code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        message += ": ";
        message += reason;
    }
    ERR_clear_error();
    throw CryptographicException(message);
}

// The decoded key, wiped from memory when it goes out of scope.
class KeyBytes {
public:
    explicit KeyBytes(std::string_view base64) : bytes_(Runtime::Base64::Decode(base64)) {}
    // A plain memset of memory about to be freed may be dropped by the optimiser; OPENSSL_cleanse
    // is not.
    ~KeyBytes() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    KeyBytes(const KeyBytes&) = delete;
    KeyBytes& operator=(const KeyBytes&) = delete;

    const unsigned char* Data() const { return bytes_.data(); }

    // The key's length alone picks the AES variant. This is also the length check, and it must
    // come before Data() is used: OpenSSL reads as many key bytes as the cipher wants and is not
    // told how many there are.
    const EVP_CIPHER* Cipher() const {
        switch (bytes_.size()) {
            case 16:
                return EVP_aes_128_cbc();
            case 24:
                return EVP_aes_192_cbc();
            case 32:
                return EVP_aes_256_cbc();
            default:
                throw CryptographicException(
                    "Specified key is not a valid size for this algorithm (" +
                    std::to_string(bytes_.size()) + " bytes).");
        }
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// An empty buffer with room for `size` bytes. Cached documents run to tens of megabytes, and
// touching that much fresh memory page by page costs more than the cipher itself; asking for huge
// pages before the first touch avoids most of those faults (a refusal is harmless). The buffer is
// left empty so that its bytes are written once, by the cipher's output, not zero-filled first.
Bytes ReserveOutput(std::size_t size) {
    constexpr std::size_t LargeBuffer = 4u << 20;
    constexpr std::uintptr_t PageMask = 4096 - 1;
    Bytes buffer;
    buffer.reserve(size);
    if (size >= LargeBuffer) {
        // madvise needs a page-aligned start, so the range is rounded inwards to whole pages: a
        // 5,000,000-byte buffer at address 10,000 gives 12,288 to 5,009,408.
        const auto begin = (reinterpret_cast<std::uintptr_t>(buffer.data()) + PageMask) & ~PageMask;
        const auto end = (reinterpret_cast<std::uintptr_t>(buffer.data()) + size) & ~PageMask;
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    return buffer;
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

CipherContext NewCipherContext() {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) ThrowOpenSslError("Cannot create a cipher context");
    return context;
}

// Cipher output goes through a staging buffer small enough to stay in the core's cache and is
// appended from there: the result is written to memory once, with no zero-fill before it.
constexpr std::size_t StagingSize = 64 * 1024;

// The staging buffer, wiped when it goes out of scope (it holds plain text when decrypting).
class Staging {
public:
    Staging() = default;
    ~Staging() { OPENSSL_cleanse(bytes_, sizeof bytes_); }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    unsigned char* Data() { return bytes_; }
    // Room for one input piece plus the block the cipher may hold back or add as padding.
    static constexpr std::size_t PieceSize = StagingSize - EncryptionHelper::BlockSizeBytes;

private:
    unsigned char bytes_[StagingSize];
};

// Runs the whole input through an initialised context and hands the output, padding included,
// to `sink` piece by piece from the staging buffer.
template <class UpdateFn, class FinalFn, class Sink>
void TransformAll(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> input, UpdateFn update,
                  FinalFn final, const char* what, const Sink& sink) {
    Staging staging;
    // A cipher call may succeed without output, for instance while decryption holds back the last
    // block; the sink is not called then.
    const auto hand = [&](int produced) {
        if (produced > 0)
            sink(std::span<const std::uint8_t>(staging.Data(), static_cast<std::size_t>(produced)));
    };
    // The context carries the chaining block from one call to the next, so the cut points do not
    // show in the output. Encrypting 100,000 bytes takes pieces of 65,520 and 34,480, which come
    // out at the same size, and the final call adds 16 bytes of padding.
    for (std::size_t offset = 0; offset < input.size();) {
        const std::size_t piece = std::min(Staging::PieceSize, input.size() - offset);
        int produced = 0;
        if (update(context, staging.Data(), &produced, input.data() + offset,
                   static_cast<int>(piece)) != 1) {
            ThrowOpenSslError(what);
        }
        hand(produced);
        offset += piece;
    }
    // Must follow the last update: encryption emits the padding here, and decryption checks it and
    // releases the block it held back. A wrong key usually shows up only now, after earlier pieces
    // have gone to the sink.
    int produced = 0;
    if (final(context, staging.Data(), &produced) != 1) ThrowOpenSslError(what);
    hand(produced);
}

// TransformAll appending to `out` (which has room reserved for the input plus one block).
template <class UpdateFn, class FinalFn>
void TransformAll(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> input, Bytes& out,
                  UpdateFn update, FinalFn final, const char* what) {
    TransformAll(context, input, update, final, what, [&](std::span<const std::uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
    });
}

// The length of the PKCS#7 padding that ends `plain` (whole blocks); throws when it is not
// valid padding, as the cipher's own check does.
std::size_t CheckedPaddingLength(std::span<const std::uint8_t> plain) {
    // The last byte names the length, and that many bytes at the end must repeat it: an ending of
    // 03 03 03 gives 3. Zero and values above 16 are refused before the loop, which keeps its
    // index within the final block. The input must not be empty.
    const std::size_t length = plain.back();
    bool valid = length >= 1 && length <= EncryptionHelper::BlockSizeBytes;
    for (std::size_t i = 1; valid && i <= length; ++i) valid = plain[plain.size() - i] == length;
    if (!valid) throw CryptographicException("Padding is invalid and cannot be removed.");
    return length;
}

// Releases zlib's internal state but not the z_stream itself, which lives on the caller's stack.
// The same holds for the inflate counterpart.
struct ZStreamEnd {
    void operator()(z_stream* stream) const { deflateEnd(stream); }
};
struct ZStreamInflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

constexpr int GzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper
constexpr int DefaultMemoryLevel = 8;
constexpr std::size_t ZChunk = 64 * 1024;

// Gives zlib the next stretch of input once it has used up the last one. avail_in is an unsigned
// int, so larger data goes in several stretches; consumed counts bytes handed over, not bytes
// processed.
void FeedInput(z_stream& stream, std::span<const std::uint8_t> data, std::size_t& consumed) {
    if (stream.avail_in != 0 || consumed == data.size()) return;
    const std::size_t piece = std::min<std::size_t>(data.size() - consumed, UINT_MAX);
    stream.next_in = const_cast<Bytef*>(data.data() + consumed);  // zlib never writes input
    stream.avail_in = static_cast<uInt>(piece);
    consumed += piece;
}

// Grows the output only when zlib has filled the previous chunk, so no gap is left between chunks.
// resize may move the vector, hence next_out is set again from the new data pointer.
void MakeRoom(z_stream& stream, Bytes& out) {
    if (stream.avail_out != 0) return;
    const std::size_t used = out.size();
    out.resize(used + ZChunk);
    stream.next_out = out.data() + used;
    stream.avail_out = static_cast<uInt>(ZChunk);
}

// The vector's size minus the unused tail of its last chunk: 196,608 bytes with avail_out at 1,000
// give 195,608. The stream's total_out would not do, since inflateReset sets it to zero between
// members.
std::size_t Finished(const z_stream& stream, const Bytes& out) {
    return out.size() - stream.avail_out;
}

}  // namespace

std::string EncryptionHelper::GenerateKey() {
    unsigned char key[KeySizeBytes];
    if (RAND_bytes(key, sizeof key) != 1) ThrowOpenSslError("Cannot generate a random key");
    std::string text = Runtime::Base64::Encode(std::span<const std::uint8_t>(key, sizeof key));
    OPENSSL_cleanse(key, sizeof key);
    return text;
}

EncryptionHelper::Bytes EncryptionHelper::Encrypt(std::span<const std::uint8_t> data,
                                                  std::string_view key) {
    Bytes blob = ReserveOutput(BlobSize(data.size()));
    EncryptTo(data, key, [&](std::span<const std::uint8_t> piece) {
        blob.insert(blob.end(), piece.begin(), piece.end());
    });
    return blob;
}

void EncryptionHelper::EncryptTo(std::span<const std::uint8_t> data, std::string_view key,
                                 const BlobSink& sink) {
    const KeyBytes keyBytes(key);
    const EVP_CIPHER* cipher = keyBytes.Cipher();

    unsigned char iv[BlockSizeBytes];
    // A fresh IV for each call makes equal data under one key give different blobs. It need not be
    // secret, which is why it can lead the blob unencrypted.
    if (RAND_bytes(iv, BlockSizeBytes) != 1) ThrowOpenSslError("Cannot generate a random IV");
    CipherContext context = NewCipherContext();
    if (EVP_EncryptInit_ex(context.get(), cipher, nullptr, keyBytes.Data(), iv) != 1) {
        ThrowOpenSslError("Cannot initialise encryption");
    }
    // Sent only after the key and the context have been accepted, so the sink sees no bytes when
    // setup fails.
    sink(std::span<const std::uint8_t>(iv, BlockSizeBytes));
    TransformAll(context.get(), data, EVP_EncryptUpdate, EVP_EncryptFinal_ex, "Encryption failed",
                 sink);
}

EncryptionHelper::Bytes EncryptionHelper::Decrypt(std::span<const std::uint8_t> blob,
                                                  std::string_view key) {
    const KeyBytes keyBytes(key);
    const EVP_CIPHER* cipher = keyBytes.Cipher();
    // A blob of exactly 16 bytes passes with no ciphertext; the final cipher call then rejects it,
    // since padded data has at least one block.
    if (blob.size() < BlockSizeBytes) {
        throw std::invalid_argument("Encrypted data is shorter than its " +
                                    std::to_string(BlockSizeBytes) + "-byte IV.");
    }
    const std::span<const std::uint8_t> iv = blob.first(BlockSizeBytes);
    const std::span<const std::uint8_t> cipherText = blob.subspan(BlockSizeBytes);

    CipherContext context = NewCipherContext();
    if (EVP_DecryptInit_ex(context.get(), cipher, nullptr, keyBytes.Data(), iv.data()) != 1) {
        ThrowOpenSslError("Cannot initialise decryption");
    }
    // With this much reserved the vector does not move while it grows, so no stale copy of plain
    // text stays behind in freed memory and the wipe below reaches what was written.
    Bytes plain = ReserveOutput(cipherText.size() + BlockSizeBytes);
    try {
        TransformAll(context.get(), cipherText, plain, EVP_DecryptUpdate, EVP_DecryptFinal_ex,
                     "Padding is invalid and cannot be removed");
    } catch (...) {
        OPENSSL_cleanse(plain.data(), plain.size());
        throw;
    }
    return plain;
}

EncryptionHelper::Bytes EncryptionHelper::DecryptInPlace(std::span<const std::uint8_t> iv,
                                                         Bytes cipherText, std::string_view key) {
    const KeyBytes keyBytes(key);
    const EVP_CIPHER* cipher = keyBytes.Cipher();
    if (iv.size() != BlockSizeBytes) {
        throw std::invalid_argument("Encrypted data is shorter than its " +
                                    std::to_string(BlockSizeBytes) + "-byte IV.");
    }
    try {
        // OpenSSL refuses in-place decryption while it holds back the padding block, so the
        // padding is switched off and checked here.
        if (cipherText.empty() || cipherText.size() % BlockSizeBytes != 0) {
            throw CryptographicException(
                "Padding is invalid and cannot be removed: the data is not whole blocks.");
        }
        CipherContext context = NewCipherContext();
        if (EVP_DecryptInit_ex(context.get(), cipher, nullptr, keyBytes.Data(), iv.data()) != 1 ||
            EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
            ThrowOpenSslError("Cannot initialise decryption");
        }
        for (std::size_t offset = 0; offset < cipherText.size();) {
            const std::size_t piece =
                std::min<std::size_t>(INT_MAX - BlockSizeBytes, cipherText.size() - offset);
            unsigned char* data = cipherText.data() + offset;
            int produced = 0;
            if (EVP_DecryptUpdate(context.get(), data, &produced, data, static_cast<int>(piece)) !=
                1) {
                ThrowOpenSslError("Padding is invalid and cannot be removed");
            }
            offset += piece;
        }
        // A plain text of 32 bytes arrives here as 48, its last block being sixteen bytes of value
        // 16, and is cut back to 32.
        cipherText.resize(cipherText.size() - CheckedPaddingLength(cipherText));
    } catch (...) {
        OPENSSL_cleanse(cipherText.data(), cipherText.size());
        throw;
    }
    return cipherText;
}

EncryptionHelper::Bytes EncryptionHelper::Compress(std::span<const std::uint8_t> data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, DefaultMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("Cannot initialise gzip compression.");
    }
    std::unique_ptr<z_stream, ZStreamEnd> guard(&stream);

    Bytes out;
    std::size_t consumed = 0;
    for (;;) {
        FeedInput(stream, data, consumed);
        MakeRoom(stream, out);
        // Z_FINISH may be given only once all input has been handed over, and must then be kept
        // up; consumed never goes down, so the choice cannot flip back. Empty data starts with it
        // and yields a gzip stream with no content.
        const int flush = consumed == data.size() ? Z_FINISH : Z_NO_FLUSH;
        const int status = deflate(&stream, flush);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) {
            throw std::runtime_error("gzip compression failed.");
        }
    }
    out.resize(Finished(stream, out));
    return out;
}

EncryptionHelper::Bytes EncryptionHelper::Decompress(std::span<const std::uint8_t> data) {
    Bytes out;
    // Empty input gives empty output instead of the truncation error below.
    if (data.empty()) return out;

    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK) {
        throw std::runtime_error("Cannot initialise gzip decompression.");
    }
    std::unique_ptr<z_stream, ZStreamInflateEnd> guard(&stream);

    std::size_t consumed = 0;
    for (;;) {
        FeedInput(stream, data, consumed);
        MakeRoom(stream, out);
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            // The member may have ended exactly where a stretch of input did, so more is fetched
            // before the data counts as finished.
            FeedInput(stream, data, consumed);
            if (stream.avail_in == 0) break;
            // Keeps next_in, avail_in and the output position, so reading goes on from here and
            // the next member's output is appended directly.
            inflateReset(&stream);  // another gzip member follows
            continue;
        }
        // Truncation shows as no progress although all input is used and output room is left;
        // without the avail_out test a merely full chunk could be taken for it.
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == data.size() &&
            stream.avail_out != 0) {
            throw InvalidDataException("The gzip data ends before the end of its stream.");
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            throw InvalidDataException(std::string("The gzip data is damaged: ") +
                                       (stream.msg != nullptr ? stream.msg : "unknown error"));
        }
    }
    out.resize(Finished(stream, out));
    return out;
}

}  // namespace Velmora::Shared::Utilities
