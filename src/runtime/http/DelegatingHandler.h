#pragma once

#include <memory>

#include "runtime/http/HttpMessageHandler.h"

namespace Velmora::Runtime {

// A pipeline stage: sees every request on its way to the inner handler and every response on
// its way back. The client factory sets the inner handler when it builds a handler chain.
class DelegatingHandler : public HttpMessageHandler {
public:
    DelegatingHandler() = default;
    explicit DelegatingHandler(std::shared_ptr<HttpMessageHandler> innerHandler)
        : innerHandler_(std::move(innerHandler)) {}

    const std::shared_ptr<HttpMessageHandler>& InnerHandler() const noexcept {
        return innerHandler_;
    }
    void SetInnerHandler(std::shared_ptr<HttpMessageHandler> innerHandler) {
        innerHandler_ = std::move(innerHandler);
    }

    // Forwards to the inner handler; stages override it and call it for the forwarding.
    Task<std::shared_ptr<HttpResponseMessage>> SendAsync(
        std::shared_ptr<HttpRequestMessage> request, CancellationToken token) override;

private:
    std::shared_ptr<HttpMessageHandler> innerHandler_;
};

}  // namespace Velmora::Runtime
