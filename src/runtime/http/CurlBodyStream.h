#pragma once

#include <memory>

#include "runtime/http/HttpContentStream.h"

namespace Velmora::Runtime {

class CurlTransfer;

// The live body of a response, read from its transfer's buffer.
class CurlBodyStream : public HttpContentStream {
public:
    explicit CurlBodyStream(std::shared_ptr<CurlTransfer> lease) : lease_(std::move(lease)) {}

    Task<std::size_t> ReadAsync(std::span<std::uint8_t> buffer, CancellationToken token) override;

private:
    std::shared_ptr<CurlTransfer> lease_;
};

}  // namespace Velmora::Runtime
