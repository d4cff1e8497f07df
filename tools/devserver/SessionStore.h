#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::DevServer {

// The refresh tokens of one server run. Each refresh token is good for one refresh: the refresh
// replaces it with a new one (rotation), so a token sent twice is refused the second time. Only
// SHA-256 hashes of the tokens are kept.
class SessionStore {
public:
    using Clock = std::chrono::system_clock;

    explicit SessionStore(std::chrono::seconds lifetime) : lifetime_(lifetime) {}

    // A new refresh token for the user.
    std::string Issue(const std::string& userId);
    // Replaces a live refresh token of `userId` with a new one; nothing when the token is
    // unknown, used up, revoked, expired or another user's.
    std::optional<std::string> Rotate(std::string_view refreshToken, std::string_view userId);
    // False when the token was not live.
    bool Revoke(std::string_view refreshToken);

private:
    struct Session {
        std::string UserId;
        Clock::time_point Expires;
    };

    std::chrono::seconds lifetime_;
    std::mutex mutex_;
    std::map<std::string, Session, std::less<>> sessions_;  // by token hash
};

}  // namespace Velmora::DevServer
