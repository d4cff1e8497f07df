#pragma once

#include <string_view>
#include <vector>

#include "server-model/modeling/EntityType.h"
#include "server-model/modeling/ModelAnnotation.h"

namespace Velmora::ServerModel::Modeling {

// The metadata of one database model as plain data: what a model builder produces, what the
// dump, the comparer and the SQL generators read, and what migrations may edit.
struct Model {
    std::vector<ModelAnnotation> Annotations;
    std::vector<EntityType> EntityTypes;  // in declaration order

    const EntityType* FindEntity(std::string_view name) const;
    EntityType* FindEntity(std::string_view name);
    const EntityType& GetEntity(std::string_view name) const;  // throws ModelError when missing
    EntityType& GetEntity(std::string_view name);
    const EntityType* FindEntityByTable(std::string_view table) const;
    EntityType* FindEntityByTable(std::string_view table);
    const ModelAnnotation* FindAnnotation(std::string_view name) const;
};

}  // namespace Velmora::ServerModel::Modeling
