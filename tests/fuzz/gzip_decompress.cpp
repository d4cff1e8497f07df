// EncryptionHelper::Decompress over gzip data from the offline cache. Only InvalidDataException
// may escape; what decompresses must compress and decompress back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shared/utilities/EncryptionHelper.h"
#include "shared/utilities/InvalidDataException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Velmora::Shared::Utilities::EncryptionHelper;
    using Velmora::Shared::Utilities::InvalidDataException;
    EncryptionHelper::Bytes plain;
    try {
        plain = EncryptionHelper::Decompress(std::span(data, size));
    } catch (const InvalidDataException&) {
        return 0;
    }
    if (EncryptionHelper::Decompress(EncryptionHelper::Compress(plain)) != plain) std::abort();
    return 0;
}
