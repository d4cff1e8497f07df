#pragma once

#include <memory>

#include "runtime/http/HttpRequestMessage.h"
#include "runtime/http/HttpResponseMessage.h"
#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Runtime {

// Sends a request and completes with its response once the response headers have arrived (the
// body may still be streaming). Transport failures fault the task with HttpRequestException;
// cancellation with TaskCanceledException.
class HttpMessageHandler {
public:
    virtual ~HttpMessageHandler() = default;

    virtual Task<std::shared_ptr<HttpResponseMessage>> SendAsync(
        std::shared_ptr<HttpRequestMessage> request, CancellationToken token) = 0;
};

}  // namespace Velmora::Runtime
