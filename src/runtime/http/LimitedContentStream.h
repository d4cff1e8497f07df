#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/http/HttpContent.h"
#include "runtime/http/HttpContentStream.h"

namespace Velmora::Runtime {

// A response body read with an upper bound: at most `maxBytes`, and never more than its
// announced Content-Length. A body announced above the bound fails when it is opened, before a
// byte is read; a body that brings more than its bound fails the read that crosses it. Both
// failures are HttpRequestException, as for a body that broke off.
class LimitedContentStream final : public HttpContentStream {
public:
    static Task<std::shared_ptr<LimitedContentStream>> OpenAsync(
        std::shared_ptr<HttpContent> content, std::int64_t maxBytes, CancellationToken token = {});

    LimitedContentStream(std::shared_ptr<HttpContentStream> inner,
                         std::optional<std::int64_t> announced, std::int64_t maxBytes);

    Task<std::size_t> ReadAsync(std::span<std::uint8_t> buffer,
                                CancellationToken token = {}) override;

    // The most the body may bring: its announced length, else the limit.
    std::int64_t Bound() const noexcept { return bound_; }

private:
    std::shared_ptr<HttpContentStream> inner_;
    std::int64_t bound_;
    bool announced_;
    std::int64_t received_ = 0;
};

}  // namespace Velmora::Runtime
