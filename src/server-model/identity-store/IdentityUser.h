#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::IdentityStore {

using Models::DateTimeOffset;

// The sign-in record of one account, with a text key that the application assigns. A store's own
// member type derives from it and adds its profile columns. ConcurrencyStamp is the record's
// optimistic concurrency token.
struct IdentityUser {
    std::optional<std::string> Id;
    std::optional<std::string> UserName;
    std::optional<std::string> NormalizedUserName;
    std::optional<std::string> Email;
    std::optional<std::string> NormalizedEmail;
    bool EmailConfirmed = false;
    std::optional<std::string> PasswordHash;
    std::optional<std::string> SecurityStamp;
    std::optional<std::string> ConcurrencyStamp;
    std::optional<std::string> PhoneNumber;
    bool PhoneNumberConfirmed = false;
    bool TwoFactorEnabled = false;
    std::optional<DateTimeOffset> LockoutEnd;
    bool LockoutEnabled = false;
    std::int32_t AccessFailedCount = 0;
};

BOOST_DESCRIBE_STRUCT(IdentityUser, (),
                      (Id, UserName, NormalizedUserName, Email, NormalizedEmail, EmailConfirmed,
                       PasswordHash, SecurityStamp, ConcurrencyStamp, PhoneNumber,
                       PhoneNumberConfirmed, TwoFactorEnabled, LockoutEnd, LockoutEnabled,
                       AccessFailedCount))

}  // namespace Velmora::ServerModel::IdentityStore
