#pragma once

#include <memory>
#include <string>

#include "runtime/http/HttpContent.h"
#include "runtime/http/HttpHeaders.h"
#include "runtime/http/HttpRequestMessage.h"
#include "runtime/http/HttpStatusCode.h"

namespace Velmora::Runtime {

// One response: status, reason phrase, response headers and a content (never null; empty when
// the response has no body). Dropping the last reference to a response whose body is still
// streaming stops the transfer.
class HttpResponseMessage {
public:
    explicit HttpResponseMessage(HttpStatusCode statusCode = HttpStatusCode::OK);

    HttpStatusCode StatusCode() const noexcept { return statusCode_; }
    void SetStatusCode(HttpStatusCode statusCode) noexcept { statusCode_ = statusCode; }
    bool IsSuccessStatusCode() const noexcept {
        return Velmora::Runtime::IsSuccessStatusCode(statusCode_);
    }

    const std::string& ReasonPhrase() const noexcept { return reasonPhrase_; }
    void SetReasonPhrase(std::string reasonPhrase) { reasonPhrase_ = std::move(reasonPhrase); }

    HttpHeaders& Headers() noexcept { return headers_; }
    const HttpHeaders& Headers() const noexcept { return headers_; }

    const std::shared_ptr<HttpContent>& Content() const noexcept { return content_; }
    void SetContent(std::shared_ptr<HttpContent> content);

    // The request this response answers.
    const std::shared_ptr<HttpRequestMessage>& RequestMessage() const noexcept { return request_; }
    void SetRequestMessage(std::shared_ptr<HttpRequestMessage> request) {
        request_ = std::move(request);
    }

    // Throws HttpRequestException carrying the status unless the status is 2xx.
    void EnsureSuccessStatusCode() const;

private:
    HttpStatusCode statusCode_;
    std::string reasonPhrase_;
    HttpHeaders headers_;
    std::shared_ptr<HttpContent> content_;
    std::shared_ptr<HttpRequestMessage> request_;
};

}  // namespace Velmora::Runtime
