#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/http/HttpContentStream.h"
#include "runtime/http/HttpHeaders.h"
#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Runtime {

// The body of a request or a response with its content headers (Content-Type, ...). Contents
// are always held by std::shared_ptr (create them with std::make_shared).
//
// Request contents know their bytes up front, so a request can be sent again (a retry after a
// refreshed token) with the same body. A response body that streams in can be read once as a
// stream, or be buffered (LoadIntoBufferAsync, ReadAsStringAsync) and then read any number of
// times.
class HttpContent : public std::enable_shared_from_this<HttpContent> {
public:
    // The most a body read whole keeps unless told otherwise (a JSON answer, a short text):
    // LoadIntoBufferAsync, ReadAsStringAsync and ReadAsByteArrayAsync fail with
    // HttpRequestException on a streamed body that announces or brings more. Larger bodies are
    // read as a stream, with a limit of their own (LimitedContentStream).
    static constexpr std::int64_t DefaultMaxBufferSize = 8 * 1024 * 1024;

    virtual ~HttpContent() = default;

    HttpHeaders& Headers() noexcept { return headers_; }
    const HttpHeaders& Headers() const noexcept { return headers_; }

    // The media type and parameters of Content-Type, e.g. "application/json; charset=utf-8".
    std::optional<std::string> ContentType() const { return headers_.TryGetValue("Content-Type"); }

    // The body's length when known: the size of buffered bytes, else Content-Length.
    std::optional<std::int64_t> Length() const;

    Task<std::string> ReadAsStringAsync(CancellationToken token = {});
    Task<std::vector<std::uint8_t>> ReadAsByteArrayAsync(CancellationToken token = {});
    Task<std::shared_ptr<HttpContentStream>> ReadAsStreamAsync(CancellationToken token = {});
    Task<> LoadIntoBufferAsync(CancellationToken token = {});
    Task<> LoadIntoBufferAsync(std::int64_t maxBufferSize, CancellationToken token = {});

    // True for content whose bytes arrive over time (a response body).
    virtual bool IsStreamed() const { return false; }

protected:
    // The bytes of content that knows them up front.
    virtual std::string Serialize() const { return {}; }
    // The one live stream of streamed content; called at most once.
    virtual std::shared_ptr<HttpContentStream> OpenLiveStream();
    // Called once a streamed body has been read whole into the buffer.
    virtual void OnBuffered() {}

private:
    std::optional<std::string> BufferedBytes() const;

    HttpHeaders headers_;
    std::optional<std::string> loaded_;
    bool liveStreamTaken_ = false;
};

}  // namespace Velmora::Runtime
