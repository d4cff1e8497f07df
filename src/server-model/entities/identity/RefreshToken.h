#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Identity {

using Models::ByteArray;
using Models::DateTime;

// A refresh token issued to a member for one client application type. A revoked token has
// IsRevoked and RevokedAt set; an exchanged one names its successor's Id. RowVersion changes on
// every write and guards updates against a concurrent writer.
struct RefreshToken {
    std::int32_t Id = 0;
    std::optional<std::string> Token;
    std::optional<std::string> UserId;
    std::optional<std::string> AppType;
    DateTime ExpiryDate;
    bool IsRevoked = false;
    std::optional<std::int32_t> ReplacedByRefreshTokenId;
    std::optional<DateTime> RevokedAt;
    std::optional<ByteArray> RowVersion;
};

BOOST_DESCRIBE_STRUCT(RefreshToken, (),
                      (Id, Token, UserId, AppType, ExpiryDate, IsRevoked, ReplacedByRefreshTokenId,
                       RevokedAt, RowVersion))

}  // namespace Velmora::ServerModel::Identity
