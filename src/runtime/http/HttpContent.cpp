/*
 * Serves a body as text, bytes or a stream from one of two sources: bytes that Serialize knows up
 * front, or a live stream handed out once. LoadIntoBufferAsync drains a live body into loaded_,
 * and later reads are answered from that copy.
 */
#include "runtime/http/HttpContent.h"

#include <array>
#include <charconv>
#include <stdexcept>

#include "runtime/http/LimitedContentStream.h"
#include "runtime/http/MemoryContentStream.h"

namespace Velmora::Runtime {

namespace {
constexpr std::size_t ReadChunkSize = 64 * 1024;
}

// Empty only for a streamed body that is not buffered yet, which is what sends ReadAsStreamAsync
// to the live stream.
std::optional<std::string> HttpContent::BufferedBytes() const {
    if (loaded_) return loaded_;
    if (!IsStreamed()) return Serialize();
    return std::nullopt;
}

std::optional<std::int64_t> HttpContent::Length() const {
    if (loaded_) return static_cast<std::int64_t>(loaded_->size());
    if (!IsStreamed()) return static_cast<std::int64_t>(Serialize().size());
    const auto header = headers_.TryGetValue("Content-Length");
    std::int64_t length = 0;
    // A missing, non-numeric, overflowing or negative value, such as "-5", counts as an unknown
    // length.
    if (!header ||
        std::from_chars(header->data(), header->data() + header->size(), length).ec !=
            std::errc{} ||
        length < 0) {
        return std::nullopt;
    }
    return length;
}

// A subclass whose IsStreamed returns true must override this.
std::shared_ptr<HttpContentStream> HttpContent::OpenLiveStream() {
    throw std::logic_error("this content has no live stream");
}

Task<> HttpContent::LoadIntoBufferAsync(CancellationToken token) {
    return LoadIntoBufferAsync(DefaultMaxBufferSize, std::move(token));
}

Task<> HttpContent::LoadIntoBufferAsync(std::int64_t maxBufferSize, CancellationToken token) {
    // Keeps the content alive across the suspensions below, since members are used after them.
    auto self = shared_from_this();
    if (!IsStreamed() || loaded_) co_return;
    // Named: GCC 12 may destroy the temporaries of an awaited call's arguments twice.
    const auto opening = LimitedContentStream::OpenAsync(self, maxBufferSize, token);
    const auto stream = co_await opening;
    std::string bytes;
    std::array<std::uint8_t, ReadChunkSize> chunk{};
    while (const std::size_t count = co_await stream->ReadAsync(chunk, token)) {
        bytes.append(reinterpret_cast<const char*>(chunk.data()), count);
    }
    // Set only after the read that returned 0, so a failed or cancelled read leaves no partial
    // body behind.
    loaded_ = std::move(bytes);
    OnBuffered();
}

Task<std::string> HttpContent::ReadAsStringAsync(CancellationToken token) {
    auto self = shared_from_this();
    co_await LoadIntoBufferAsync(token);
    // Never empty here: the load has either filled loaded_ or found content that is not streamed.
    co_return *BufferedBytes();
}

Task<std::vector<std::uint8_t>> HttpContent::ReadAsByteArrayAsync(CancellationToken token) {
    auto self = shared_from_this();
    co_await LoadIntoBufferAsync(token);
    const std::string bytes = *BufferedBytes();
    co_return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

Task<std::shared_ptr<HttpContentStream>> HttpContent::ReadAsStreamAsync(CancellationToken token) {
    token.ThrowIfCancellationRequested();
    if (auto bytes = BufferedBytes()) {
        co_return std::make_shared<MemoryContentStream>(std::move(*bytes));
    }
    if (liveStreamTaken_) throw std::logic_error("the response body has already been read");
    // Set before opening, so an open that throws still uses up the single read.
    liveStreamTaken_ = true;
    co_return OpenLiveStream();
}

}  // namespace Velmora::Runtime
