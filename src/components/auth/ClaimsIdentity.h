#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/auth/Claim.h"

namespace Velmora::Components {

// One identity of a user: its claims and how it was authenticated. An identity without an
// authentication type counts as not authenticated (the anonymous identity).
class ClaimsIdentity {
public:
    static constexpr std::string_view DefaultNameClaimType = "name";

    ClaimsIdentity() = default;
    explicit ClaimsIdentity(std::vector<Claim> claims, std::string authenticationType = {},
                            std::string nameClaimType = std::string(DefaultNameClaimType))
        : claims_(std::move(claims)),
          authenticationType_(std::move(authenticationType)),
          nameClaimType_(std::move(nameClaimType)) {}

    const std::vector<Claim>& Claims() const { return claims_; }
    const std::string& AuthenticationType() const { return authenticationType_; }
    bool IsAuthenticated() const { return !authenticationType_.empty(); }
    // The value of the first claim of the name claim type, if any.
    std::optional<std::string> Name() const { return FindFirstValue(nameClaimType_); }

    void AddClaim(Claim claim) { claims_.push_back(std::move(claim)); }
    // The first claim of `type` (compared exactly), or nullptr.
    const Claim* FindFirst(std::string_view type) const {
        for (const auto& claim : claims_) {
            if (claim.Type == type) return &claim;
        }
        return nullptr;
    }
    std::optional<std::string> FindFirstValue(std::string_view type) const {
        const Claim* claim = FindFirst(type);
        if (!claim) return std::nullopt;
        return claim->Value;
    }
    bool HasClaim(std::string_view type, std::string_view value) const {
        for (const auto& claim : claims_) {
            if (claim.Type == type && claim.Value == value) return true;
        }
        return false;
    }

private:
    std::vector<Claim> claims_;
    std::string authenticationType_;
    std::string nameClaimType_ = std::string(DefaultNameClaimType);
};

}  // namespace Velmora::Components
