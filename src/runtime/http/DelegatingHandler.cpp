/*
 * Passes each request down a chain of handlers and returns the inner handler's task unchanged.
 */
#include "runtime/http/DelegatingHandler.h"

#include <stdexcept>

namespace Velmora::Runtime {

Task<std::shared_ptr<HttpResponseMessage>> DelegatingHandler::SendAsync(
    std::shared_ptr<HttpRequestMessage> request, CancellationToken token) {
    // Reported through the task, so the caller meets it when awaiting.
    if (!innerHandler_) {
        return Task<std::shared_ptr<HttpResponseMessage>>::FromException(
            std::make_exception_ptr(std::logic_error("the pipeline stage has no inner handler")));
    }
    return innerHandler_->SendAsync(std::move(request), std::move(token));
}

}  // namespace Velmora::Runtime
