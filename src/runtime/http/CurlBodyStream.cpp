/*
 * Forwards reads to the transfer, which the stream keeps alive by sharing ownership through
 * lease_.
 */
#include "runtime/http/CurlBodyStream.h"

#include "runtime/http/CurlTransfer.h"

namespace Velmora::Runtime {

Task<std::size_t> CurlBodyStream::ReadAsync(std::span<std::uint8_t> buffer,
                                            CancellationToken token) {
    return lease_->ReadAsync(buffer, std::move(token));
}

}  // namespace Velmora::Runtime
