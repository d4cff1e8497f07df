#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/http/AuthenticationHeaderValue.h"
#include "runtime/http/HttpCompletionOption.h"
#include "runtime/http/HttpContent.h"
#include "runtime/http/HttpHeaders.h"
#include "runtime/http/HttpMessageHandler.h"
#include "runtime/http/HttpRequestMessage.h"
#include "runtime/http/HttpResponseMessage.h"
#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Runtime {

// Sends requests through a handler (a pipeline of DelegatingHandler stages over a
// CurlHttpHandler when it comes from the client factory).
//
// - Relative request addresses resolve against BaseAddress (RFC 3986).
// - Default request headers are added to each request that lacks a header of that name; they
//   may be changed while requests run (the session's Authorization header is). A default
//   Authorization header goes only to the origin of BaseAddress.
// - Timeout bounds the whole send when the body is buffered (ResponseContentRead), and the wait
//   for the response headers with ResponseHeadersRead; the body is then read under the
//   caller's token only. A time-out fails with TaskCanceledException whose IsTimeout() is true;
//   the caller's own cancellation with one whose IsTimeout() is false.
// - Status codes are not errors: 4xx and 5xx answers are returned as responses.
class HttpClient {
public:
    static constexpr std::chrono::milliseconds DefaultTimeout = std::chrono::seconds(100);
    static constexpr std::chrono::milliseconds InfiniteTimeout = std::chrono::milliseconds::max();

    // A client over its own CurlHttpHandler.
    HttpClient();
    explicit HttpClient(std::shared_ptr<HttpMessageHandler> handler);

    std::optional<std::string> BaseAddress() const;
    // An absolute http or https address; throws std::invalid_argument otherwise.
    void SetBaseAddress(std::string_view baseAddress);

    std::chrono::milliseconds Timeout() const;
    // A positive duration or InfiniteTimeout.
    void SetTimeout(std::chrono::milliseconds timeout);

    // The most a body buffered by a send (ResponseContentRead) may bring; a larger one fails the
    // send with HttpRequestException. HttpContent::DefaultMaxBufferSize unless set (positive).
    std::int64_t MaxResponseContentBufferSize() const;
    void SetMaxResponseContentBufferSize(std::int64_t maxBytes);

    HttpHeaders DefaultRequestHeaders() const;
    void SetDefaultRequestHeader(std::string_view name, std::string_view value);
    bool RemoveDefaultRequestHeader(std::string_view name);
    void SetDefaultAuthorization(const AuthenticationHeaderValue& value);
    void ClearDefaultAuthorization();

    Task<std::shared_ptr<HttpResponseMessage>> SendAsync(
        std::shared_ptr<HttpRequestMessage> request,
        HttpCompletionOption completion = HttpCompletionOption::ResponseContentRead,
        CancellationToken token = {});
    Task<std::shared_ptr<HttpResponseMessage>> SendAsync(
        std::shared_ptr<HttpRequestMessage> request, CancellationToken token);

    Task<std::shared_ptr<HttpResponseMessage>> GetAsync(std::string uri,
                                                        HttpCompletionOption completion,
                                                        CancellationToken token = {});
    Task<std::shared_ptr<HttpResponseMessage>> GetAsync(std::string uri,
                                                        CancellationToken token = {});
    Task<std::shared_ptr<HttpResponseMessage>> PostAsync(std::string uri,
                                                         std::shared_ptr<HttpContent> content,
                                                         CancellationToken token = {});
    Task<std::shared_ptr<HttpResponseMessage>> PutAsync(std::string uri,
                                                        std::shared_ptr<HttpContent> content,
                                                        CancellationToken token = {});
    Task<std::shared_ptr<HttpResponseMessage>> DeleteAsync(std::string uri,
                                                           CancellationToken token = {});

    // The body of a 2xx answer; other statuses throw HttpRequestException with the status.
    Task<std::string> GetStringAsync(std::string uri, CancellationToken token = {});
    Task<std::vector<std::uint8_t>> GetByteArrayAsync(std::string uri,
                                                      CancellationToken token = {});

    // The absolute address a request for `uri` goes to.
    std::string ResolveUri(std::string_view uri) const;

private:
    void PrepareRequest(HttpRequestMessage& request) const;

    std::shared_ptr<HttpMessageHandler> handler_;
    mutable std::mutex mutex_;
    std::optional<std::string> baseAddress_;
    std::chrono::milliseconds timeout_ = DefaultTimeout;
    std::int64_t maxResponseContentBufferSize_ = HttpContent::DefaultMaxBufferSize;
    HttpHeaders defaultHeaders_;
};

}  // namespace Velmora::Runtime
