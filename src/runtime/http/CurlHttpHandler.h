#pragma once

#include <memory>

#include "runtime/http/CurlTransfer.h"
#include "runtime/http/HttpMessageHandler.h"

namespace Velmora::Runtime {

// The handler that talks to the network: libcurl's multi interface on the process's one I/O
// thread (CurlMulti). Certificates are verified, proxies come from the environment or else from
// the desktop (ProxyResolution), brotli and gzip bodies are decoded, redirects are followed
// (never from https to http). The response is handed over as soon as its headers are in; its
// body streams into its content. Completions reach the dispatcher that was current when the
// request or read started.
class CurlHttpHandler : public HttpMessageHandler {
public:
    CurlHttpHandler() = default;
    explicit CurlHttpHandler(CurlTransferOptions options) : options_(options) {}

    Task<std::shared_ptr<HttpResponseMessage>> SendAsync(
        std::shared_ptr<HttpRequestMessage> request, CancellationToken token) override;

private:
    CurlTransferOptions options_;
};

}  // namespace Velmora::Runtime
