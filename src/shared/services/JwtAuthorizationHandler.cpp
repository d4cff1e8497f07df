/*
 * Carries a request through at most two sends, reading the token through the shared AuthService
 * each time rather than keeping it in a member. A request outside the API leaves first, before any
 * session check. For the rest, a session check, a token read and the header write come before the
 * first send. An answer other than 401 goes straight back, while a 401 leads to a renewal, a
 * second token read and a last send, whose answer is returned even if it is another 401.
 */
#include "shared/services/JwtAuthorizationHandler.h"

#include <string>
#include <utility>

namespace Velmora::Shared::Services {

JwtAuthorizationHandler::JwtAuthorizationHandler(std::shared_ptr<AuthService> authService)
    : authService_(std::move(authService)) {}

std::shared_ptr<Runtime::HttpResponseMessage> JwtAuthorizationHandler::Unauthorized(
    std::shared_ptr<Runtime::HttpRequestMessage> request) {
    auto response =
        std::make_shared<Runtime::HttpResponseMessage>(Runtime::HttpStatusCode::Unauthorized);
    response->SetRequestMessage(std::move(request));
    return response;
}

void JwtAuthorizationHandler::SetBearer(Runtime::HttpRequestMessage& request,
                                        const std::string& accessToken) {
    request.Headers().SetAuthorization({std::string(AuthService::BearerScheme), accessToken});
}

Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> JwtAuthorizationHandler::SendAsync(
    std::shared_ptr<Runtime::HttpRequestMessage> request, Runtime::CancellationToken token) {
    // The session's token is for the API alone.
    if (!authService_->IsApiAddress(request->RequestUri())) {
        co_return co_await DelegatingHandler::SendAsync(request, token);
    }
    if (!co_await authService_->IsAuthenticatedAsync()) co_return Unauthorized(request);
    auto accessToken = co_await authService_->TryGetAccessTokenAsync();
    if (!accessToken || accessToken->empty()) co_return Unauthorized(request);

    SetBearer(*request, *accessToken);
    auto response = co_await DelegatingHandler::SendAsync(request, token);
    if (response->StatusCode() != Runtime::HttpStatusCode::Unauthorized) co_return response;
    response.reset();  // drop the refused answer (and any transfer still behind it)

    if (!co_await authService_->RefreshTokenAsync(false)) co_return Unauthorized(request);
    // Read again because accessToken still holds the text the server has just refused.
    accessToken = co_await authService_->TryGetAccessTokenAsync();
    if (!accessToken || accessToken->empty()) co_return Unauthorized(request);

    SetBearer(*request, *accessToken);
    co_return co_await DelegatingHandler::SendAsync(request, token);
}

}  // namespace Velmora::Shared::Services
