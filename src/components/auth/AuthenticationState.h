#pragma once

#include <memory>

#include "components/auth/ClaimsPrincipal.h"

namespace Velmora::Components {

// Who the user is at one moment. User is never null: an anonymous principal when nobody is
// signed in.
struct AuthenticationState {
    std::shared_ptr<const ClaimsPrincipal> User = std::make_shared<const ClaimsPrincipal>();

    AuthenticationState() = default;
    explicit AuthenticationState(std::shared_ptr<const ClaimsPrincipal> user)
        : User(user ? std::move(user) : std::make_shared<const ClaimsPrincipal>()) {}
    explicit AuthenticationState(ClaimsPrincipal user)
        : User(std::make_shared<const ClaimsPrincipal>(std::move(user))) {}
};

}  // namespace Velmora::Components
