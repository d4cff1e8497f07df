/*
 * Mounts handlers that share one path: JsonAnswer::Read turns the request body into a typed model,
 * the user or session store behind DevAuth decides, and the answer goes out as JSON or as an error
 * status. The handlers that establish who the user is finish in IssueSession, while refresh fills
 * in its answer by hand around the token the rotation has returned. No handler keeps state of its
 * own; users and sessions are reached through the captured auth pointer.
 */
#include <httplib.h>

#include "devserver/DevAuth.h"
#include "devserver/DevCrypto.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "shared/models/auth/CreateAccountRequest.h"
#include "shared/models/auth/DomainLoginRequest.h"
#include "shared/models/auth/ImisLoginRequest.h"
#include "shared/models/auth/LoginRequest.h"
#include "shared/models/auth/RefreshRequest.h"
#include "shared/models/auth/RevokeRequest.h"

// Sign-in, account creation, refresh (with refresh-token rotation) and sign-out.
namespace Velmora::DevServer {

namespace {

namespace Auth = Shared::Models::Auth;
using Shared::Services::ApiRoutes;

// The message in AccountProblem spells this number out, so the two must change together.
constexpr std::size_t MinimumPasswordLength = 8;

// Why a new account cannot be made, or nothing when it can.
std::optional<std::string> AccountProblem(const Auth::CreateAccountRequest& request) {
    // The first failing check wins: a request with a bad address and a short password reports only
    // the address. The address test asks for nothing more than an '@'.
    if (request.Email.find('@') == std::string::npos) {
        return "A valid e-mail address is required.";
    }
    if (request.Password.size() < MinimumPasswordLength) {
        return "The password must be at least 8 characters long.";
    }
    if (request.Password != request.ConfirmPassword) return "The passwords do not match.";
    return std::nullopt;
}

void AddAuthRoutes(RouteContext& context) {
    // The handlers capture this pointer by value because they run after AddAuthRoutes has returned
    // and its locals are gone.
    const auto auth = DevAuth::For(context);

    auth->Mount(
        ApiRoutes::AuthLogin, [auth](const httplib::Request& request, httplib::Response& response) {
            const auto body = JsonAnswer::Read<Auth::LoginRequest>(request, response);
            if (!body) return;
            const auto user = auth->Users().CheckPassword(body->Username, body->Password);
            // An empty result is the only sign of failure, so the answer does not say whether the
            // name or the password was wrong.
            if (!user) {
                // The message as a JSON string, as the server sends it.
                response.status = 401;
                response.set_content(R"("Invalid user name or password.")", "application/json");
                return;
            }
            JsonAnswer::Write(response, auth->IssueSession(*user));
        });

    auth->Mount(ApiRoutes::AuthCreateAccount, [auth](const httplib::Request& request,
                                                     httplib::Response& response) {
        const auto body = JsonAnswer::Read<Auth::CreateAccountRequest>(request, response);
        if (!body) return;
        // Runs before the hashing and before TryAdd, so a refused request leaves the user store
        // unchanged.
        if (const auto problem = AccountProblem(*body)) {
            JsonAnswer::Error(response, 400, *problem);
            return;
        }
        DevUser user;
        // The e-mail address doubles as the user name, so it is what a later password sign-in has
        // to send as Username.
        user.UserName = body->Email;
        user.Email = body->Email;
        user.FirstName = body->FirstName;
        user.LastName = body->LastName;
        // The record carries the hash alone; the plain password goes no further than this handler.
        user.PasswordHash = DevCrypto::HashPassword(body->Password);
        const auto added = auth->Users().TryAdd(std::move(user));
        // An empty result is reported as a duplicate address, with 409 to set it apart from the
        // 400 of a malformed request.
        if (!added) {
            JsonAnswer::Error(response, 409, "An account with this e-mail address already exists.");
            return;
        }
        // Uses the record TryAdd returned, since the local user has been moved from.
        JsonAnswer::Write(response, auth->IssueSession(*added));
    });

    auth->Mount(ApiRoutes::AuthDomainLogin, [auth](const httplib::Request& request,
                                                   httplib::Response& response) {
        const auto body = JsonAnswer::Read<Auth::DomainLoginRequest>(request, response);
        if (!body) return;
        const auto user = auth->Users().SignInDomainMember(body->DomainKey, body->Email,
                                                           body->FirstName, body->LastName);
        if (!user) {
            // This refusal is plain text, unlike the JSON string of the password sign-in, so a
            // client cannot parse both the same way.
            response.status = 401;
            response.set_content("The organisation or the e-mail address is not recognised.",
                                 "text/plain");
            return;
        }
        JsonAnswer::Write(response, auth->IssueSession(*user));
    });

    auth->Mount(ApiRoutes::AuthLoginWithImisRefreshToken,
                [auth](const httplib::Request& request, httplib::Response& response) {
                    const auto body = JsonAnswer::Read<Auth::ImisLoginRequest>(request, response);
                    if (!body) return;
                    const auto user = auth->Users().FindByImisToken(body->RefreshToken);
                    // The refusal consists of the status alone; no message is set.
                    if (!user) {
                        response.status = 401;
                        return;
                    }
                    JsonAnswer::Write(response, auth->IssueSession(*user));
                });

    auth->Mount(ApiRoutes::AuthRefresh,
                [auth](const httplib::Request& request, httplib::Response& response) {
                    const auto body = JsonAnswer::Read<Auth::RefreshRequest>(request, response);
                    if (!body) return;
                    const auto rotated = auth->Sessions().Rotate(body->RefreshToken, body->UserId);
                    // Without a rotated token the user is not looked up at all, so the single test
                    // below covers both a refused token and an unknown user.
                    const auto user = rotated ? auth->Users().FindById(body->UserId) : std::nullopt;
                    if (!user) {
                        response.status = 401;
                        return;
                    }
                    // Built by hand rather than through IssueSession, so that the answer carries
                    // the very refresh token Rotate returned. Only the access token is issued
                    // here.
                    Auth::LoginResponse session;
                    session.UserId = user->Id;
                    session.AccessToken = auth->IssueAccessToken(*user);
                    session.RefreshToken = *rotated;
                    JsonAnswer::Write(response, session);
                });

    auth->Mount(ApiRoutes::AuthRevoke,
                [auth](const httplib::Request& request, httplib::Response& response) {
                    const auto body = JsonAnswer::Read<Auth::RevokeRequest>(request, response);
                    if (!body) return;
                    // A token that cannot be revoked is answered with 400, not with the 401 that
                    // refresh uses.
                    if (!auth->Sessions().Revoke(body->RefreshToken)) {
                        JsonAnswer::Error(response, 400, "The refresh token is not valid.");
                        return;
                    }
                    response.status = 200;
                });
}

const RouteArea kAuthRoutes("auth", AddAuthRoutes);

}  // namespace

}  // namespace Velmora::DevServer
