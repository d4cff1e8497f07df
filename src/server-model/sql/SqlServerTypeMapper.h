#pragma once

#include <string>

#include "server-model/modeling/EntityType.h"

namespace Velmora::ServerModel::Sql {

// The SQL Server column type of a property: its configured type, or the provider's default for
// its value kind. Text without a length is nvarchar(max), except in a key, an index or a foreign
// key, where it holds up to 450 characters.
class SqlServerTypeMapper {
public:
    static std::string StoreType(const Modeling::EntityType& entity,
                                 const Modeling::Property& property);
};

}  // namespace Velmora::ServerModel::Sql
