#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server-model/modeling/DeleteBehavior.h"

namespace Velmora::ServerModel::Modeling {

class ModelBuilder;
struct ForeignKey;

// Configures one relationship of a dependent entity, addressed by its position among the
// entity's foreign keys.
class RelationshipBuilder {
public:
    RelationshipBuilder(ModelBuilder& builder, std::string entity, std::size_t position);

    // The principal's side: a collection of dependents, or (one-to-one) a single one.
    RelationshipBuilder& WithMany(std::optional<std::string_view> inverse = std::nullopt);
    RelationshipBuilder& WithOne(std::optional<std::string_view> inverse = std::nullopt);
    RelationshipBuilder& HasForeignKey(const std::vector<std::string>& properties);
    RelationshipBuilder& OnDelete(DeleteBehavior behavior);
    // Makes the foreign key's properties required.
    RelationshipBuilder& IsRequired();
    RelationshipBuilder& HasConstraintName(std::string_view name);

private:
    ForeignKey& Target();

    ModelBuilder& builder_;
    std::string entity_;
    std::size_t position_;
};

}  // namespace Velmora::ServerModel::Modeling
