/*
 * Turns calls such as GetAsync and PostAsync into a request and sends it through a handler under a
 * time-out. The convenience methods lead to SendAsync, which completes the request with the base
 * address and default headers, then passes it to SendWithTimeout with the settings of that moment.
 * The settings are guarded by mutex_ and read as copies, so a change affects later sends and not
 * one under way. Errors found while preparing a request come back as a failed task.
 */
#include "runtime/http/HttpClient.h"

#include <boost/url.hpp>

#include <exception>
#include <stdexcept>

#include "runtime/http/CurlHttpHandler.h"
#include "runtime/http/HttpOrigin.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/TaskCanceledException.h"

namespace Velmora::Runtime {

namespace {

bool IsHttpScheme(std::string_view scheme) {
    return HttpHeaders::NameEquals(scheme, "http") || HttpHeaders::NameEquals(scheme, "https");
}

// Whole seconds are written as seconds: 100000 ms gives "100 seconds", while 1500 ms gives "1500
// milliseconds".
std::string TimeoutMessage(std::chrono::milliseconds timeout) {
    const std::string duration = timeout.count() % 1000 == 0
                                     ? std::to_string(timeout.count() / 1000) + " seconds"
                                     : std::to_string(timeout.count()) + " milliseconds";
    return "The request was canceled due to the configured HttpClient.Timeout of " + duration +
           " elapsing.";
}

// Takes its arguments by value because the coroutine runs on after the call returns; its own
// handler reference keeps the handler alive even if the client is gone by then.
Task<std::shared_ptr<HttpResponseMessage>> SendWithTimeout(
    std::shared_ptr<HttpMessageHandler> handler, std::shared_ptr<HttpRequestMessage> request,
    HttpCompletionOption completion, std::chrono::milliseconds timeout, std::int64_t maxBuffer,
    CancellationToken token) {
    // One token joins the caller's cancellation and the time-out, so either one stops both the
    // send and the buffering.
    auto linked = CancellationTokenSource::CreateLinkedTokenSource({token});
    if (timeout != HttpClient::InfiniteTimeout) linked.CancelAfter(timeout);
    std::shared_ptr<HttpResponseMessage> response;
    bool canceled = false;
    try {
        response = co_await handler->SendAsync(std::move(request), linked.Token());
        // Buffering falls under the same time-out. Otherwise this coroutine ends at the headers,
        // and body reads come later with their own tokens.
        if (completion == HttpCompletionOption::ResponseContentRead) {
            co_await response->Content()->LoadIntoBufferAsync(maxBuffer, linked.Token());
        }
    } catch (const OperationCanceledException&) {
        canceled = true;
    }
    if (canceled) {
        // The exception does not tell the two causes apart, but the tokens do: only a linked token
        // cancelled without the caller's means a time-out. When both are cancelled, the caller's
        // cancellation wins.
        if (!token.IsCancellationRequested() && linked.IsCancellationRequested()) {
            throw TaskCanceledException(TimeoutMessage(timeout), /*isTimeout=*/true);
        }
        throw TaskCanceledException("The request was canceled.");
    }
    co_return response;
}

}  // namespace

HttpClient::HttpClient() : HttpClient(std::make_shared<CurlHttpHandler>()) {}

HttpClient::HttpClient(std::shared_ptr<HttpMessageHandler> handler) : handler_(std::move(handler)) {
    // Tests the member, as the parameter has already been moved from.
    if (!handler_) throw std::invalid_argument("an HttpClient needs a handler");
}

std::optional<std::string> HttpClient::BaseAddress() const {
    std::lock_guard lock(mutex_);
    return baseAddress_;
}

void HttpClient::SetBaseAddress(std::string_view baseAddress) {
    // Checked before the lock is taken, so a refused address leaves the old one in place.
    // ResolveUri relies on this check when it parses the stored text again.
    const auto parsed = boost::urls::parse_absolute_uri(baseAddress);
    if (!parsed || !IsHttpScheme(parsed->scheme())) {
        throw std::invalid_argument("the base address must be an absolute http or https address: " +
                                    std::string(baseAddress));
    }
    std::lock_guard lock(mutex_);
    baseAddress_ = std::string(baseAddress);
}

std::chrono::milliseconds HttpClient::Timeout() const {
    std::lock_guard lock(mutex_);
    return timeout_;
}

void HttpClient::SetTimeout(std::chrono::milliseconds timeout) {
    if (timeout <= std::chrono::milliseconds::zero()) {
        throw std::invalid_argument("the time-out must be positive");
    }
    std::lock_guard lock(mutex_);
    timeout_ = timeout;
}

std::int64_t HttpClient::MaxResponseContentBufferSize() const {
    std::lock_guard lock(mutex_);
    return maxResponseContentBufferSize_;
}

void HttpClient::SetMaxResponseContentBufferSize(std::int64_t maxBytes) {
    if (maxBytes <= 0) throw std::invalid_argument("the buffer limit must be positive");
    std::lock_guard lock(mutex_);
    maxResponseContentBufferSize_ = maxBytes;
}

HttpHeaders HttpClient::DefaultRequestHeaders() const {
    std::lock_guard lock(mutex_);
    // Hands out a copy, so PrepareRequest can go through the entries without holding the lock.
    return defaultHeaders_;
}

void HttpClient::SetDefaultRequestHeader(std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex_);
    defaultHeaders_.Set(name, value);
}

bool HttpClient::RemoveDefaultRequestHeader(std::string_view name) {
    std::lock_guard lock(mutex_);
    return defaultHeaders_.Remove(name);
}

void HttpClient::SetDefaultAuthorization(const AuthenticationHeaderValue& value) {
    std::lock_guard lock(mutex_);
    defaultHeaders_.SetAuthorization(value);
}

void HttpClient::ClearDefaultAuthorization() {
    // No lock here, since the called method takes it.
    RemoveDefaultRequestHeader("Authorization");
}

// Keeps an absolute address as written and resolves a relative one against the base. The last
// segment of the base path is replaced unless it ends in a slash: "users" against "/api/v1" gives
// "/api/users", against "/api/v1/" it gives "/api/v1/users".
std::string HttpClient::ResolveUri(std::string_view uri) const {
    const auto reference = boost::urls::parse_uri_reference(uri);
    if (!reference) throw std::invalid_argument("invalid request address: " + std::string(uri));
    std::string resolved;
    if (reference->has_scheme()) {
        resolved = std::string(uri);
    } else {
        const auto base = BaseAddress();
        if (!base) {
            throw std::invalid_argument("a relative request address needs a base address: " +
                                        std::string(uri));
        }
        boost::urls::url target;
        // value() relies on SetBaseAddress having accepted only text that parses this way.
        const auto result = boost::urls::resolve(boost::urls::parse_absolute_uri(*base).value(),
                                                 *reference, target);
        if (!result) throw std::invalid_argument("invalid request address: " + std::string(uri));
        resolved = std::string(target.buffer());
    }
    // Tested on the result so that both branches are covered; an absolute "ftp:" address is
    // refused here.
    if (!IsHttpScheme(boost::urls::parse_uri(resolved).value().scheme())) {
        throw std::invalid_argument("only http and https addresses can be requested: " + resolved);
    }
    return resolved;
}

// Changes the caller's request in place. The address is resolved first, because the origin
// comparison below needs the absolute form.
void HttpClient::PrepareRequest(HttpRequestMessage& request) const {
    request.SetRequestUri(ResolveUri(request.RequestUri()));
    const HttpHeaders defaults = DefaultRequestHeaders();
    const auto base = BaseAddress();
    // Without a base address this is false, so the default Authorization header is then not added
    // at all. It goes only to the origin of the base address, which keeps credentials from
    // reaching other hosts.
    const bool forBaseOrigin = base && HttpOrigin::AreSame(*base, request.RequestUri());
    for (const auto& [name, value] : defaults.Entries()) {
        if (HttpHeaders::NameEquals(name, "Authorization") && !forBaseOrigin) continue;
        // A header set on the request itself wins over the default of the same name.
        if (!request.Headers().Contains(name)) request.Headers().Add(name, value);
    }
}

Task<std::shared_ptr<HttpResponseMessage>> HttpClient::SendAsync(
    std::shared_ptr<HttpRequestMessage> request, HttpCompletionOption completion,
    CancellationToken token) {
    // This method is not a coroutine, so an exception would leave the call directly; catching it
    // gives callers one place to handle errors, the task.
    try {
        if (!request) throw std::invalid_argument("no request to send");
        PrepareRequest(*request);
    } catch (...) {
        return Task<std::shared_ptr<HttpResponseMessage>>::FromException(std::current_exception());
    }
    return SendWithTimeout(handler_, std::move(request), completion, Timeout(),
                           MaxResponseContentBufferSize(), std::move(token));
}

Task<std::shared_ptr<HttpResponseMessage>> HttpClient::SendAsync(
    std::shared_ptr<HttpRequestMessage> request, CancellationToken token) {
    // The default waits for the whole body, so the time-out and the buffer limit apply to it as
    // well.
    return SendAsync(std::move(request), HttpCompletionOption::ResponseContentRead,
                     std::move(token));
}

Task<std::shared_ptr<HttpResponseMessage>> HttpClient::GetAsync(std::string uri,
                                                                HttpCompletionOption completion,
                                                                CancellationToken token) {
    return SendAsync(std::make_shared<HttpRequestMessage>(HttpMethod::Get, std::move(uri)),
                     completion, std::move(token));
}

Task<std::shared_ptr<HttpResponseMessage>> HttpClient::GetAsync(std::string uri,
                                                                CancellationToken token) {
    return GetAsync(std::move(uri), HttpCompletionOption::ResponseContentRead, std::move(token));
}

Task<std::shared_ptr<HttpResponseMessage>> HttpClient::PostAsync(
    std::string uri, std::shared_ptr<HttpContent> content, CancellationToken token) {
    auto request = std::make_shared<HttpRequestMessage>(HttpMethod::Post, std::move(uri));
    request->SetContent(std::move(content));
    return SendAsync(std::move(request), std::move(token));
}

Task<std::shared_ptr<HttpResponseMessage>> HttpClient::PutAsync(
    std::string uri, std::shared_ptr<HttpContent> content, CancellationToken token) {
    auto request = std::make_shared<HttpRequestMessage>(HttpMethod::Put, std::move(uri));
    request->SetContent(std::move(content));
    return SendAsync(std::move(request), std::move(token));
}

Task<std::shared_ptr<HttpResponseMessage>> HttpClient::DeleteAsync(std::string uri,
                                                                   CancellationToken token) {
    return SendAsync(std::make_shared<HttpRequestMessage>(HttpMethod::Delete, std::move(uri)),
                     std::move(token));
}

// The body is buffered before the status is checked, so a failed status is reported only after its
// body has come in.
Task<std::string> HttpClient::GetStringAsync(std::string uri, CancellationToken token) {
    auto response = co_await GetAsync(std::move(uri), token);
    response->EnsureSuccessStatusCode();
    co_return co_await response->Content()->ReadAsStringAsync(token);
}

Task<std::vector<std::uint8_t>> HttpClient::GetByteArrayAsync(std::string uri,
                                                              CancellationToken token) {
    // The token is copied here, not moved, because the read below needs it again.
    auto response = co_await GetAsync(std::move(uri), token);
    response->EnsureSuccessStatusCode();
    co_return co_await response->Content()->ReadAsByteArrayAsync(token);
}

}  // namespace Velmora::Runtime
