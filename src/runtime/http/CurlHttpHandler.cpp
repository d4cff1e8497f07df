/*
 * Prepares a request in order and then hands it to a CurlTransfer: the body is read in full, the
 * desktop proxy is looked up if needed, and the transfer is started. Cancellation is checked again
 * after each of these waits.
 */
#include "runtime/http/CurlHttpHandler.h"

#include "runtime/http/ProxyResolution.h"
#include "runtime/tasks/TaskCanceledException.h"
#include "runtime/tasks/ThreadPool.h"

namespace Velmora::Runtime {

namespace {

// A free coroutine taking everything by value: its frame owns the request and options, so it does
// not depend on the handler still existing.
Task<std::shared_ptr<HttpResponseMessage>> SendWithCurl(std::shared_ptr<HttpRequestMessage> request,
                                                        CancellationToken token,
                                                        CurlTransferOptions options) {
    std::string body;
    if (const auto content = request->Content()) body = co_await content->ReadAsStringAsync(token);
    if (token.IsCancellationRequested()) throw TaskCanceledException("The request was canceled.");
    // The desktop's proxy for this address, asked on the thread pool (a lookup may run a proxy
    // auto-configuration script or wait for a D-Bus service).
    if (auto resolver = ProxyResolution::Resolver();
        resolver && !ProxyResolution::EnvironmentNamesAProxy()) {
        // The lambda owns its resolver and a copy of the address, as it runs on another thread.
        auto lookup = ThreadPool::Shared().RunAsync(
            [resolver, url = request->RequestUri()] { return resolver->ProxyFor(url); });
        // Changes this request's copy of the options, not the handler's.
        options.Proxy = co_await lookup;
        if (token.IsCancellationRequested()) {
            throw TaskCanceledException("The request was canceled.");
        }
    }
    auto transfer = std::make_shared<CurlTransfer>(std::move(request), std::move(body), options);
    co_return co_await transfer->StartAsync(std::move(token));
}

}  // namespace

Task<std::shared_ptr<HttpResponseMessage>> CurlHttpHandler::SendAsync(
    std::shared_ptr<HttpRequestMessage> request, CancellationToken token) {
    return SendWithCurl(std::move(request), std::move(token), options_);
}

}  // namespace Velmora::Runtime
