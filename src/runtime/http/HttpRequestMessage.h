#pragma once

#include <memory>
#include <string>

#include "runtime/http/HttpContent.h"
#include "runtime/http/HttpHeaders.h"
#include "runtime/http/HttpMethod.h"

namespace Velmora::Runtime {

// One request: method, address (absolute, or relative to the client's base address), headers
// and an optional content. Held by std::shared_ptr; a handler may send the same request again.
class HttpRequestMessage {
public:
    HttpRequestMessage(HttpMethod method, std::string requestUri)
        : method_(method), requestUri_(std::move(requestUri)) {}

    HttpMethod Method() const noexcept { return method_; }
    void SetMethod(HttpMethod method) noexcept { method_ = method; }

    const std::string& RequestUri() const noexcept { return requestUri_; }
    void SetRequestUri(std::string requestUri) { requestUri_ = std::move(requestUri); }

    HttpHeaders& Headers() noexcept { return headers_; }
    const HttpHeaders& Headers() const noexcept { return headers_; }

    const std::shared_ptr<HttpContent>& Content() const noexcept { return content_; }
    void SetContent(std::shared_ptr<HttpContent> content) { content_ = std::move(content); }

private:
    HttpMethod method_;
    std::string requestUri_;
    HttpHeaders headers_;
    std::shared_ptr<HttpContent> content_;
};

}  // namespace Velmora::Runtime
