/*
 * Keeps one sign-in state per HTTP server and mounts routes that use it. Route areas get the
 * shared state from For, then mount handlers that pass through the test controls first and, for
 * member routes, through the bearer token check next. IssueSession signs the profile into an
 * access token and takes a refresh token from the session store; Authenticate goes the other way,
 * from token to user id to directory entry. The mounted handlers own the state, so it lives as
 * long as the server keeps them.
 */
#include "devserver/DevAuth.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "devserver/DevServerOptions.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiUrlBuilder.h"
#include "shared/services/AuthService.h"
#include "shared/services/ClaimTypes.h"

namespace Velmora::DevServer {

namespace {

using Shared::Services::ApiRoute;
using Shared::Services::ClaimTypes;

std::string BasePath() {
    return "/" + Shared::Services::ApiUrlBuilder(Shared::Models::Configuration::ApiConfiguration{})
                     .ApiBasePath();
}

// The route's path as a regular expression: "{name}" matches one path segment, "{name:int}" a
// signed decimal.
std::string PathPattern(const ApiRoute& route) {
    const std::string path =
        BasePath() + std::string(route.Template) + std::string(route.AppendedByCaller);
    std::string pattern;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '{') {
            const std::size_t end = path.find('}', i);
            const std::string_view placeholder(path.data() + i, end - i + 1);
            // Each placeholder becomes a capture group, so handlers find its value in
            // request.matches, counted from 1 in path order: "/items/{id:int}" turns into
            // "/items/(-?[0-9]+)".
            pattern += placeholder.ends_with(":int}") ? "(-?[0-9]+)" : "([^/]+)";
            i = end;
        } else if (std::string_view(".^$|()[]*+?\\").find(c) != std::string_view::npos) {
            // Escaped so that the character matches only itself; a bare dot would match any
            // character.
            pattern += '\\';
            pattern += c;
        } else {
            pattern += c;
        }
    }
    return pattern;
}

void Add(httplib::Server& server, std::string_view method, const std::string& pattern,
         httplib::Server::Handler handler) {
    if (method == "GET") {
        server.Get(pattern, std::move(handler));
    } else if (method == "POST") {
        server.Post(pattern, std::move(handler));
    } else if (method == "PUT") {
        server.Put(pattern, std::move(handler));
    } else if (method == "PATCH") {
        server.Patch(pattern, std::move(handler));
    } else if (method == "DELETE") {
        server.Delete(pattern, std::move(handler));
    } else {
        // Raised while routes are being mounted, so an unsupported method stops the server's setup
        // and not a later request.
        throw std::logic_error("no route method " + std::string(method));
    }
}

std::string BearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    const std::string_view scheme = Shared::Services::AuthService::BearerScheme;
    // The size test comes first because it guards the index below it, and it also demands at least
    // one character after the space. The scheme is compared case-sensitively; any mismatch yields
    // an empty token.
    if (header.size() <= scheme.size() + 1 || header.compare(0, scheme.size(), scheme) != 0 ||
        header[scheme.size()] != ' ') {
        return {};
    }
    return header.substr(scheme.size() + 1);
}

void SetText(boost::json::object& claims, std::string_view type, const std::string& value) {
    // An empty profile field leaves its claim out of the token altogether.
    if (!value.empty()) claims[type] = value;
}

}  // namespace

std::shared_ptr<DevAuth> DevAuth::For(const RouteContext& context) {
    static std::mutex mutex;
    // Weak pointers let the state end with the server's handlers. Expired entries are dropped
    // before the lookup, since a later server may be created at the same address and must not meet
    // an old entry. The lock spans the creation too, so that two callers cannot build two states
    // for one server.
    static std::map<const httplib::Server*, std::weak_ptr<DevAuth>> servers;
    std::lock_guard lock(mutex);
    std::erase_if(servers, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = servers[&context.Server];
    if (auto existing = slot.lock()) return existing;
    auto created =
        std::make_shared<DevAuth>(context.Server, context.Data, context.Options.TestControl);
    slot = created;
    return created;
}

// Members are initialized in the order of their declaration: settings_ must stay ahead of signer_
// and sessions_, which are built from it.
DevAuth::DevAuth(httplib::Server& server, const SampleData& data, bool testControl)
    : server_(server),
      settings_(AuthSettings::Load(data)),
      signer_(settings_.SigningKey, settings_.Issuer),
      users_(data),
      sessions_(settings_.RefreshTokenLifetime),
      testControl_(testControl) {}

std::optional<DevUser> DevAuth::Authenticate(const httplib::Request& request) const {
    const auto claims = signer_.Verify(BearerToken(request));
    if (!claims) return std::nullopt;
    // Only the user id is taken from the claims; the rest of the member comes from the directory.
    // A token whose user is not found there authenticates nobody.
    const auto* subject = claims->if_contains(ClaimTypes::UserId);
    if (subject == nullptr || !subject->is_string()) return std::nullopt;
    return users_.FindById(std::string_view(subject->as_string()));
}

std::string DevAuth::IssueAccessToken(const DevUser& user,
                                      std::optional<std::chrono::seconds> lifetime) const {
    boost::json::object claims;
    claims[ClaimTypes::UserId] = user.Id;
    SetText(claims, ClaimTypes::Email, user.Email);
    SetText(claims, ClaimTypes::FirstName, user.FirstName);
    SetText(claims, ClaimTypes::LastName, user.LastName);
    std::string fullName = user.FirstName;
    // The space is added only between two names: "Ann" and "Lee" give "Ann Lee", while a single
    // name stands without a stray space.
    if (!fullName.empty() && !user.LastName.empty()) fullName += ' ';
    SetText(claims, ClaimTypes::FullName, fullName + user.LastName);
    SetText(claims, ClaimTypes::ExternalUserId, user.ExternalUserId);
    SetText(claims, ClaimTypes::Persona, user.Persona);
    claims[ClaimTypes::GamificationEnabled] = user.GamificationEnabled;
    claims[ClaimTypes::PersonaPromptingEnabled] = user.PersonaPromptingEnabled;
    claims[ClaimTypes::AcceptedRequiredAgreements] = user.AgreementsAccepted;
    claims[ClaimTypes::HasUnreadAnnouncements] = user.UnreadAnnouncements;
    return signer_.Issue(std::move(claims), lifetime.value_or(settings_.AccessTokenLifetime));
}

Shared::Models::Auth::LoginResponse DevAuth::IssueSession(
    const DevUser& user, std::optional<std::chrono::seconds> accessLifetime) {
    Shared::Models::Auth::LoginResponse session;
    session.UserId = user.Id;
    session.AccessToken = IssueAccessToken(user, accessLifetime);
    session.RefreshToken = sessions_.Issue(user.Id);
    return session;
}

std::string DevAuth::RouteKey(const ApiRoute& route) {
    // Placeholders stay as written in the template, so requests for different ids share one key.
    return std::string(route.Method) + ' ' + BasePath() + std::string(route.Template) +
           std::string(route.AppendedByCaller);
}

void DevAuth::Mount(const ApiRoute& route, Handler handler) {
    Add(server_, route.Method, PathPattern(route),
        [self = shared_from_this(), key = RouteKey(route), handler = std::move(handler)](
            const httplib::Request& request, httplib::Response& response) {
            std::optional<TestControl::ForcedAnswer> forced;
            if (self->testControl_) forced = self->control_.OnRequest(key);
            if (forced) {
                std::this_thread::sleep_for(forced->Delay);
                // A forced status replaces the handler entirely. Status 0 means the delay alone
                // applies here: the real handler still runs, and Reshape then works on its answer.
                if (forced->Status != 0) {
                    TestControl::Answer(*forced, response);
                    return;
                }
            }
            handler(request, response);
            if (forced) TestControl::Reshape(*forced, response);
        });
}

void DevAuth::MountAuthorized(const ApiRoute& route, MemberHandler handler) {
    // The check runs inside the handler given to Mount, so forced answers and request counting
    // come before authentication and also reach callers without a token.
    Mount(route, [self = weak_from_this(), handler = std::move(handler)](
                     const httplib::Request& request, httplib::Response& response) {
        const auto auth = self.lock();
        const auto member = auth ? auth->Authenticate(request) : std::nullopt;
        if (!member) {
            response.status = 401;
            return;
        }
        handler(*member, request, response);
    });
}

}  // namespace Velmora::DevServer
