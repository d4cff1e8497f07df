/*
 * Keeps refresh sessions in one map guarded by one mutex. Issue stores a hash and returns the
 * plain token, Rotate removes the entry and calls Issue for its successor, and Revoke just removes
 * it.
 */
#include "devserver/SessionStore.h"

#include "devserver/DevCrypto.h"

namespace Velmora::DevServer {

std::string SessionStore::Issue(const std::string& userId) {
    std::string token = DevCrypto::RandomToken();
    std::lock_guard lock(mutex_);
    sessions_[DevCrypto::Sha256Hex(token)] = Session{userId, Clock::now() + lifetime_};
    return token;
}

std::optional<std::string> SessionStore::Rotate(std::string_view refreshToken,
                                                std::string_view userId) {
    {
        // The lock must end with this block: Issue locks the same non-recursive mutex and would
        // otherwise deadlock.
        std::lock_guard lock(mutex_);
        const auto found = sessions_.find(DevCrypto::Sha256Hex(refreshToken));
        if (found == sessions_.end()) return std::nullopt;
        // Copied, since erase destroys the map's entry before the checks read it.
        const Session session = found->second;
        sessions_.erase(found);  // used up, whatever follows
        if (session.UserId != userId || session.Expires < Clock::now()) return std::nullopt;
    }
    return Issue(std::string(userId));
}

bool SessionStore::Revoke(std::string_view refreshToken) {
    std::lock_guard lock(mutex_);
    return sessions_.erase(DevCrypto::Sha256Hex(refreshToken)) > 0;
}

}  // namespace Velmora::DevServer
