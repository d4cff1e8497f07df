/*
 * Builds tokens, session records and answer bodies for authentication tests, and wires one auth
 * service to in-memory fakes so that no test needs a network. A test sets a responder on the rig's
 * Server, fills Store and asks NewService for a service. Services taken from one rig share its
 * store, notifier, device info and URL builder, while each gets a TokenManager of its own.
 */
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/http/HttpClient.h"
#include "runtime/logging/ILogSink.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/text/Base64.h"
#include "shared/auth/FakeHttpHandler.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiUrlBuilder.h"
#include "shared/services/AuthService.h"
#include "support/shared/FakeAuthStateNotifier.h"
#include "support/shared/FakeDeviceInfoService.h"
#include "support/shared/FakeTokenStorage.h"

namespace Velmora::Shared::Testing {

// An unsigned compact JWT with the given payload members (JSON text without braces) and an exp
// `lifetime` from now; the client never checks signatures.
inline std::string MakeToken(std::string_view members = "",
                             std::chrono::seconds lifetime = std::chrono::hours(1)) {
    // exp is in whole seconds since the Unix epoch, with the fraction cut off; a negative lifetime
    // gives a moment in the past.
    const auto exp = std::chrono::duration_cast<std::chrono::seconds>(
                         (std::chrono::system_clock::now() + lifetime).time_since_epoch())
                         .count();
    std::string payload = "{";
    // The comma is added only after members, so no members gives {"exp":N} and "sub":"old" gives
    // {"sub":"old","exp":N}.
    if (!members.empty()) payload += std::string(members) + ",";
    payload += "\"exp\":" + std::to_string(exp) + "}";
    // The third part is fixed text, so two tokens with the same members and the same exp second
    // are identical; tests that must tell tokens apart pass different members.
    return Runtime::Base64::UrlEncode(std::string_view(R"({"alg":"HS256","typ":"JWT"})")) + "." +
           Runtime::Base64::UrlEncode(std::string_view(payload)) + ".c2lnbmF0dXJl";
}

inline std::string ExpiredToken() {
    return MakeToken(R"("sub":"old")", -std::chrono::minutes(5));
}

inline Models::Auth::LoginResponse Session(std::string accessToken, std::string refreshToken,
                                           std::string userId) {
    Models::Auth::LoginResponse session;
    session.AccessToken = std::move(accessToken);
    session.RefreshToken = std::move(refreshToken);
    session.UserId = std::move(userId);
    return session;
}

// A LoginResponse answer body.
inline std::string SessionJson(const std::string& accessToken, const std::string& refreshToken,
                               const std::string& userId, const std::string& badges = "null") {
    // Values are spliced in without JSON escaping, so they must hold no quotes or backslashes.
    // badges goes in unquoted and must itself be valid JSON, such as null or an array.
    return R"({"userId":")" + userId + R"(","accessToken":")" + accessToken +
           R"(","refreshToken":")" + refreshToken + R"(","newBadges":)" + badges + "}";
}

// Keeps every log entry written to it.
class CapturingLogSink : public Runtime::ILogSink {
public:
    void Write(const Runtime::LogEntry& entry) override {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
    }
    std::vector<Runtime::LogEntry> Entries() const {
        // Returns a copy made under the lock, so a caller can walk it while other threads still
        // write.
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Runtime::LogEntry> entries_;
};

// One AuthService over a fake server, with the fakes it talks to.
struct AuthServiceRig {
    static constexpr std::string_view AppType = "desktop-test";

    std::shared_ptr<FakeHttpHandler> Server = std::make_shared<FakeHttpHandler>();
    // Built from Server, which must therefore stay declared above it.
    std::shared_ptr<Runtime::HttpClient> Client = MakeClient(Server);
    std::shared_ptr<FakeTokenStorage> Store = std::make_shared<FakeTokenStorage>();
    std::shared_ptr<FakeAuthStateNotifier> Notifier = std::make_shared<FakeAuthStateNotifier>();
    std::shared_ptr<FakeDeviceInfoService> Device = std::make_shared<FakeDeviceInfoService>();
    std::shared_ptr<Services::ApiUrlBuilder> Urls =
        std::make_shared<Services::ApiUrlBuilder>(Models::Configuration::ApiConfiguration{});

    // A service on Client (or on a client of its own when `ownClient`).
    std::shared_ptr<Services::AuthService> NewService(
        std::shared_ptr<Runtime::ILogger<>> logger = nullptr, bool ownClient = false) const {
        // A client of its own still sends through the same Server, so requests from both kinds of
        // service land in one recorded list.
        return std::make_shared<Services::AuthService>(
            ownClient ? MakeClient(Server) : Client, Store,
            std::make_shared<Services::TokenManager>(), Urls, std::string(AppType), Device,
            Notifier, std::move(logger));
    }

    static std::shared_ptr<Runtime::HttpClient> MakeClient(
        std::shared_ptr<FakeHttpHandler> server) {
        auto client = std::make_shared<Runtime::HttpClient>(std::move(server));
        client->SetBaseAddress("http://api.test/");
        return client;
    }
};

}  // namespace Velmora::Shared::Testing
