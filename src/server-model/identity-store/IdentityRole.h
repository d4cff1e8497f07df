#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::IdentityStore {

// A role that accounts can hold, with a text key that the application assigns.
struct IdentityRole {
    std::optional<std::string> Id;
    std::optional<std::string> Name;
    std::optional<std::string> NormalizedName;
    std::optional<std::string> ConcurrencyStamp;
};

BOOST_DESCRIBE_STRUCT(IdentityRole, (), (Id, Name, NormalizedName, ConcurrencyStamp))

}  // namespace Velmora::ServerModel::IdentityStore
