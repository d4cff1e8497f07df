#pragma once

#include <memory>

#include "runtime/di/ServiceDependencies.h"
#include "runtime/http/DelegatingHandler.h"
#include "shared/services/AuthService.h"

namespace Velmora::Shared::Services {

// The pipeline stage of the authenticated server client: puts the session's bearer token on
// every request for the API's origin (others go out untouched), answers locally with 401 when
// nobody is signed in, and after a 401 from the server renews the session once and sends the same
// request once more (request contents are held in memory, so the body goes out again unchanged).
class JwtAuthorizationHandler : public Runtime::DelegatingHandler {
public:
    using Dependencies = Runtime::ServiceDependencies<AuthService>;

    explicit JwtAuthorizationHandler(std::shared_ptr<AuthService> authService);

    Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> SendAsync(
        std::shared_ptr<Runtime::HttpRequestMessage> request,
        Runtime::CancellationToken token) override;

private:
    static std::shared_ptr<Runtime::HttpResponseMessage> Unauthorized(
        std::shared_ptr<Runtime::HttpRequestMessage> request);
    static void SetBearer(Runtime::HttpRequestMessage& request, const std::string& accessToken);

    std::shared_ptr<AuthService> authService_;
};

}  // namespace Velmora::Shared::Services
