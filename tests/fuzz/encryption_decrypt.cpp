// EncryptionHelper::Decrypt over blobs read from the offline cache, with a fixed key of each AES
// size (the first byte picks it). Only the documented exceptions may escape.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "shared/utilities/CryptographicException.h"
#include "shared/utilities/EncryptionHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Velmora::Shared::Utilities::CryptographicException;
    using Velmora::Shared::Utilities::EncryptionHelper;
    static constexpr std::array<std::string_view, 3> kKeys{
        "AAECAwQFBgcICQoLDA0ODw==",                      // 16 bytes
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYX",              // 24 bytes
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=",  // 32 bytes
    };
    if (size == 0) return 0;
    const std::string_view key = kKeys[data[0] % kKeys.size()];
    try {
        EncryptionHelper::Decrypt(std::span(data + 1, size - 1), key);
    } catch (const CryptographicException&) {
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
