#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/http/HttpStatusCode.h"

namespace Velmora::Runtime {

// A request that could not be completed (the server could not be reached, the connection or
// TLS failed, the body broke off), or a status refused by EnsureSuccessStatusCode.
class HttpRequestException : public std::runtime_error {
public:
    explicit HttpRequestException(const std::string& message,
                                  std::optional<HttpStatusCode> statusCode = std::nullopt)
        : std::runtime_error(message), statusCode_(statusCode) {}

    // Set only when the exception reports a response status.
    std::optional<HttpStatusCode> StatusCode() const noexcept { return statusCode_; }

private:
    std::optional<HttpStatusCode> statusCode_;
};

}  // namespace Velmora::Runtime
