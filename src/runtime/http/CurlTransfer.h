#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/http/CompletionTarget.h"
#include "runtime/http/CurlMulti.h"
#include "runtime/http/HttpRequestMessage.h"
#include "runtime/http/HttpResponseMessage.h"
#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"
#include "runtime/tasks/TaskCompletionSource.h"

struct curl_slist;

namespace Velmora::Runtime {

struct CurlTransferOptions {
    // Redirects are followed as RedirectPolicy allows; a refused one is the response.
    bool AllowAutoRedirect = true;
    long MaxAutomaticRedirections = 50;
    // The proxy the desktop names for this request ("" for none); unset leaves it to libcurl,
    // which reads the environment.
    std::optional<std::string> Proxy;
};

// One request on the shared multi handle: configures the easy handle, collects the response
// headers on the I/O thread, hands the response to the caller once they are complete, and
// buffers body data for the reader with flow control (the transfer pauses while the reader
// lags more than a megabyte behind).
class CurlTransfer : public std::enable_shared_from_this<CurlTransfer> {
public:
    CurlTransfer(std::shared_ptr<HttpRequestMessage> request, std::string requestBody,
                 CurlTransferOptions options);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Starts the transfer; completes with the response once its headers are in. Cancelling
    // the token before then stops the transfer and fails the task with TaskCanceledException.
    Task<std::shared_ptr<HttpResponseMessage>> StartAsync(CancellationToken token);

    // Reads body data (see HttpContentStream::ReadAsync). Cancelling stops the transfer.
    Task<std::size_t> ReadAsync(std::span<std::uint8_t> buffer, CancellationToken token);

    // Stops the transfer if it is still running; a reader waiting for data is cancelled.
    void Abort();

private:
    enum class Phase { Created, AwaitingHeaders, Streaming, Finished, Aborted };

    struct ReadAttempt {
        std::size_t Count = 0;
        bool Ended = false;
        std::optional<TaskCompletionSource<>> Waiter;
    };

    void Configure();
    void ConfigureMethodAndBody();
    void ConfigureHeaders();

    // I/O thread.
    static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* self);
    void OnHeaderLine(std::string_view line);
    void OnHeaderBlockEnd();
    // Whether the proxy of this transfer (the desktop's, else the environment's) carries
    // credentials in its address.
    bool ProxyHasCredentials() const;
    std::size_t OnBodyData(const char* data, std::size_t size);
    void OnDone(int curlCode);
    void DeliverHeaders();
    std::shared_ptr<HttpResponseMessage> BuildResponse();
    std::string ErrorText(int curlCode) const;

    // Any thread.
    void CancelBeforeHeaders();
    ReadAttempt TryRead(std::span<std::uint8_t> buffer);
    void WakeReader(std::unique_lock<std::mutex>& lock);

    const std::shared_ptr<HttpRequestMessage> request_;
    const std::string requestBody_;
    const CurlTransferOptions options_;
    const CurlMulti::TransferId id_;
    void* easy_;
    curl_slist* headerList_ = nullptr;
    std::vector<char> errorBuffer_;

    // Touched on the I/O thread only.
    int status_ = 0;
    std::string reason_;
    std::vector<std::pair<std::string, std::string>> receivedHeaders_;
    bool stoppedAtRedirect_ = false;
    bool proxyChallenged_ = false;  // the proxy asked for its credentials once

    std::mutex mutex_;
    Phase phase_ = Phase::Created;
    std::optional<TaskCompletionSource<std::shared_ptr<HttpResponseMessage>>> headersCompletion_;
    std::optional<CompletionTarget> headersTarget_;
    CancellationRegistration headersCancellation_;
    std::deque<std::string> chunks_;
    std::size_t chunkOffset_ = 0;
    std::size_t buffered_ = 0;
    bool paused_ = false;
    std::exception_ptr bodyError_;
    std::optional<TaskCompletionSource<>> readWaiter_;
    std::optional<CompletionTarget> readTarget_;
};

}  // namespace Velmora::Runtime
