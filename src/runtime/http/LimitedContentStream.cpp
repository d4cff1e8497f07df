/*
 * Wraps a body stream and counts what it delivers against a fixed bound. Opening compares the
 * announced length with the limit before it asks the content for its stream; each read then adds
 * to the running total and throws once that passes the bound.
 */
#include "runtime/http/LimitedContentStream.h"

#include <string>

#include "runtime/http/HttpRequestException.h"

namespace Velmora::Runtime {

namespace {

void ThrowIfAnnouncedTooLarge(std::optional<std::int64_t> announced, std::int64_t maxBytes) {
    if (announced && *announced > maxBytes) {
        throw HttpRequestException("The response body announces " + std::to_string(*announced) +
                                   " bytes, more than its limit of " + std::to_string(maxBytes) +
                                   " bytes.");
    }
}

}  // namespace

Task<std::shared_ptr<LimitedContentStream>> LimitedContentStream::OpenAsync(
    std::shared_ptr<HttpContent> content, std::int64_t maxBytes, CancellationToken token) {
    const auto announced = content->Length();
    ThrowIfAnnouncedTooLarge(announced, maxBytes);
    auto inner = co_await content->ReadAsStreamAsync(token);
    co_return std::make_shared<LimitedContentStream>(std::move(inner), announced, maxBytes);
}

// The bound is the announced length when there is one, else the limit: 10 announced under a limit
// of 100 gives 10. The check is repeated here for streams constructed without OpenAsync.
LimitedContentStream::LimitedContentStream(std::shared_ptr<HttpContentStream> inner,
                                           std::optional<std::int64_t> announced,
                                           std::int64_t maxBytes)
    : inner_(std::move(inner)), bound_(announced.value_or(maxBytes)), announced_(announced) {
    ThrowIfAnnouncedTooLarge(announced, maxBytes);
}

Task<std::size_t> LimitedContentStream::ReadAsync(std::span<std::uint8_t> buffer,
                                                  CancellationToken token) {
    const std::size_t read = co_await inner_->ReadAsync(buffer, token);
    received_ += static_cast<std::int64_t>(read);
    // Reaching the bound exactly is allowed. The total is raised before the test and never
    // lowered, so after one failure later reads fail too. A body that ends short of its bound
    // raises nothing here.
    if (received_ > bound_) {
        throw HttpRequestException(announced_ ? "The response body is longer than its announced " +
                                                    std::to_string(bound_) + " bytes."
                                              : "The response body is larger than its limit of " +
                                                    std::to_string(bound_) + " bytes.");
    }
    co_return read;
}

}  // namespace Velmora::Runtime
