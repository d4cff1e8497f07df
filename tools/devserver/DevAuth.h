#pragma once

#include <httplib.h>

#include <boost/json/object.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "devserver/AuthSettings.h"
#include "devserver/JwtSigner.h"
#include "devserver/SessionStore.h"
#include "devserver/TestControl.h"
#include "devserver/UserDirectory.h"
#include "shared/models/auth/LoginResponse.h"
#include "shared/services/ApiRoutes.h"

namespace Velmora::DevServer {

struct RouteContext;
class SampleData;

// The sign-in state of one dev server: its accounts, refresh tokens, token signer and test
// controls, shared by the route areas of that server. Areas whose routes need a signed-in member
// mount them with MountAuthorized (or call Authenticate).
class DevAuth : public std::enable_shared_from_this<DevAuth> {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    using MemberHandler =
        std::function<void(const DevUser&, const httplib::Request&, httplib::Response&)>;

    // The state of the server `context` belongs to, made on first use.
    static std::shared_ptr<DevAuth> For(const RouteContext& context);

    // Reads auth/config.json and auth/users.json of the data folder.
    DevAuth(httplib::Server& server, const SampleData& data, bool testControl);

    UserDirectory& Users() { return users_; }
    SessionStore& Sessions() { return sessions_; }
    TestControl& Control() { return control_; }
    bool IsTestControlEnabled() const { return testControl_; }

    // The member named by the request's valid, unexpired bearer token.
    std::optional<DevUser> Authenticate(const httplib::Request& request) const;

    // An access token carrying the member's profile and settings as claims.
    std::string IssueAccessToken(const DevUser& user,
                                 std::optional<std::chrono::seconds> lifetime = {}) const;
    // A new session: access token, refresh token and user id.
    Shared::Models::Auth::LoginResponse IssueSession(
        const DevUser& user, std::optional<std::chrono::seconds> accessLifetime = {});

    // Mounts `handler` at the route's path ("/" + base path + template) for its method, behind
    // the test controls (counting, forced answers).
    void Mount(const Shared::Services::ApiRoute& route, Handler handler);
    // As Mount, answering 401 to a request without a valid bearer token.
    void MountAuthorized(const Shared::Services::ApiRoute& route, MemberHandler handler);

    // "POST /api/v1/auth/refresh": how tests name a route.
    static std::string RouteKey(const Shared::Services::ApiRoute& route);

private:
    httplib::Server& server_;
    AuthSettings settings_;
    JwtSigner signer_;
    UserDirectory users_;
    SessionStore sessions_;
    TestControl control_;
    bool testControl_;
};

}  // namespace Velmora::DevServer
