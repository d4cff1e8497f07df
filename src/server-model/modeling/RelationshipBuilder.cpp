/*
 * Edits one foreign key of a dependent entity, found by entity name and list position each time.
 * HasOne appends the foreign key and passes its position here, and the calls below then fill it
 * in.
 */
#include "server-model/modeling/RelationshipBuilder.h"

#include <utility>

#include "server-model/modeling/ModelBuilder.h"
#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Modeling {

RelationshipBuilder::RelationshipBuilder(ModelBuilder& builder, std::string entity,
                                         std::size_t position)
    : builder_(builder), entity_(std::move(entity)), position_(position) {}

ForeignKey& RelationshipBuilder::Target() {
    // The position is not checked. It holds as long as foreign keys are only appended; removing or
    // reordering them would point this builder at another one.
    return builder_.Metadata().GetEntity(entity_).ForeignKeys[position_];
}

RelationshipBuilder& RelationshipBuilder::WithMany(std::optional<std::string_view> inverse) {
    auto& foreignKey = Target();
    foreignKey.IsUnique = false;
    // Without an inverse, a principal navigation set earlier is kept, not cleared.
    if (inverse) foreignKey.PrincipalNavigation = std::string(*inverse);
    return *this;
}

RelationshipBuilder& RelationshipBuilder::WithOne(std::optional<std::string_view> inverse) {
    auto& foreignKey = Target();
    foreignKey.IsUnique = true;
    if (inverse) foreignKey.PrincipalNavigation = std::string(*inverse);
    return *this;
}

RelationshipBuilder& RelationshipBuilder::HasForeignKey(
    const std::vector<std::string>& properties) {
    auto& entity = builder_.Metadata().GetEntity(entity_);
    if (properties.empty())
        throw ModelError("entity " + entity_ + ": a foreign key needs a column");
    // Every name is looked up before the list is stored, so an unknown property leaves the foreign
    // key as it was.
    for (const auto& name : properties) entity.GetProperty(name);
    entity.ForeignKeys[position_].Properties = properties;
    return *this;
}

RelationshipBuilder& RelationshipBuilder::OnDelete(DeleteBehavior behavior) {
    Target().OnDelete = behavior;
    return *this;
}

RelationshipBuilder& RelationshipBuilder::IsRequired() {
    // Sets the flag on the foreign key alone; the properties' own IsNullable is not touched here.
    Target().IsRequired = true;
    return *this;
}

RelationshipBuilder& RelationshipBuilder::HasConstraintName(std::string_view name) {
    Target().Name = std::string(name);
    return *this;
}

}  // namespace Velmora::ServerModel::Modeling
