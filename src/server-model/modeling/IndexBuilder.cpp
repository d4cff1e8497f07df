/*
 * Writes index settings straight into the model, finding the index again on each call by entity
 * name and position. No reference to the index is kept, so the builder still works after the
 * entity's index vector has grown and moved its elements. It does rely on the index keeping its
 * position and on the ModelBuilder outliving it.
 */
#include "server-model/modeling/IndexBuilder.h"

#include <utility>

#include "server-model/modeling/ModelBuilder.h"
#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Modeling {

IndexBuilder::IndexBuilder(ModelBuilder& builder, std::string entity, std::size_t position)
    : builder_(builder), entity_(std::move(entity)), position_(position) {}

Index& IndexBuilder::Target() {
    return builder_.Metadata().GetEntity(entity_).Indexes[position_];
}

IndexBuilder& IndexBuilder::IsUnique(bool unique) {
    Target().IsUnique = unique;
    return *this;
}

IndexBuilder& IndexBuilder::HasDatabaseName(std::string_view name) {
    Target().Name = std::string(name);
    return *this;
}

IndexBuilder& IndexBuilder::HasFilter(SqlFragment filter) {
    Target().Filter = filter;
    return *this;
}

IndexBuilder& IndexBuilder::IsDescending(std::vector<bool> descending) {
    auto& index = Target();
    // Checked before anything is stored: one flag for two columns throws and leaves the earlier
    // order intact.
    if (descending.size() != index.Properties.size()) {
        throw ModelError("entity " + entity_ + ": an index needs one order flag per column");
    }
    index.Descending = std::move(descending);
    return *this;
}

}  // namespace Velmora::ServerModel::Modeling
