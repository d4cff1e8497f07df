#pragma once

#include <string>

#include "server-model/modeling/Model.h"

namespace Velmora::ServerModel::Modeling {

// Database names of keys, indexes and foreign keys: the configured name where there is one,
// otherwise the default derived from tables and columns (PK_Table, IX_Table_A_B,
// FK_Dependent_Principal_A).
class DefaultNames {
public:
    static std::string KeyName(const EntityType& entity);
    static std::string IndexName(const EntityType& entity, const Index& index);
    static std::string ForeignKeyName(const Model& model, const EntityType& dependent,
                                      const ForeignKey& foreignKey);
};

}  // namespace Velmora::ServerModel::Modeling
