#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/auth/ClaimsIdentity.h"

namespace Velmora::Components {

// A user as the UI sees it: one or more identities. Identity() is the first (an anonymous one
// when there is none); the user is authenticated when that identity is.
class ClaimsPrincipal {
public:
    ClaimsPrincipal() = default;
    explicit ClaimsPrincipal(ClaimsIdentity identity) {
        identities_.push_back(std::move(identity));
    }
    explicit ClaimsPrincipal(std::vector<ClaimsIdentity> identities)
        : identities_(std::move(identities)) {}

    const std::vector<ClaimsIdentity>& Identities() const { return identities_; }
    const ClaimsIdentity& Identity() const {
        static const ClaimsIdentity anonymous;
        return identities_.empty() ? anonymous : identities_.front();
    }
    bool IsAuthenticated() const { return Identity().IsAuthenticated(); }
    void AddIdentity(ClaimsIdentity identity) { identities_.push_back(std::move(identity)); }

    // Claims of every identity, in order.
    std::vector<Claim> Claims() const {
        std::vector<Claim> all;
        for (const auto& identity : identities_) {
            all.insert(all.end(), identity.Claims().begin(), identity.Claims().end());
        }
        return all;
    }
    const Claim* FindFirst(std::string_view type) const {
        for (const auto& identity : identities_) {
            if (const Claim* claim = identity.FindFirst(type)) return claim;
        }
        return nullptr;
    }
    std::optional<std::string> FindFirstValue(std::string_view type) const {
        const Claim* claim = FindFirst(type);
        if (!claim) return std::nullopt;
        return claim->Value;
    }

private:
    std::vector<ClaimsIdentity> identities_;
};

}  // namespace Velmora::Components
