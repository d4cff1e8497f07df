#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Identity {

using Models::DateTime;

// A token text that has been revoked, and when.
struct RevokedToken {
    std::int32_t Id = 0;
    std::optional<std::string> Token;
    DateTime RevokedAt;
};

BOOST_DESCRIBE_STRUCT(RevokedToken, (), (Id, Token, RevokedAt))

}  // namespace Velmora::ServerModel::Identity
