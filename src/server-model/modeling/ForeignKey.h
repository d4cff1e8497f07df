#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server-model/modeling/DeleteBehavior.h"

namespace Velmora::ServerModel::Modeling {

// A relationship, told from its dependent entity: the dependent's key columns that reference the
// principal's primary key, the navigations on both sides and the delete behaviour.
struct ForeignKey {
    std::vector<std::string> Properties;
    std::string PrincipalEntity;
    std::vector<std::string> PrincipalKey;  // filled from the principal's primary key
    std::optional<std::string> DependentNavigation;
    std::optional<std::string> PrincipalNavigation;
    bool IsUnique = false;  // one-to-one
    bool IsRequired = false;
    std::optional<DeleteBehavior> OnDelete;  // empty until the model is built: not stated
    std::optional<std::string> Name;         // empty: the default constraint name
};

}  // namespace Velmora::ServerModel::Modeling
