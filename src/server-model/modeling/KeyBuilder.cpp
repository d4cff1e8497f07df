/*
 * Stores a constraint name on an entity's primary key, looking the entity up by name on each call.
 */
#include "server-model/modeling/KeyBuilder.h"

#include <utility>

#include "server-model/modeling/ModelBuilder.h"

namespace Velmora::ServerModel::Modeling {

KeyBuilder::KeyBuilder(ModelBuilder& builder, std::string entity)
    : builder_(builder), entity_(std::move(entity)) {}

KeyBuilder& KeyBuilder::HasName(std::string_view constraintName) {
    // PrimaryKey must already hold a key, since the optional is dereferenced unchecked.
    builder_.Metadata().GetEntity(entity_).PrimaryKey->Name = std::string(constraintName);
    return *this;
}

}  // namespace Velmora::ServerModel::Modeling
