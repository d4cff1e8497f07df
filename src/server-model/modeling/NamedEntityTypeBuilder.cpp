/*
 * Turns fluent calls into edits of one entity's metadata. The builder keeps just a reference to
 * the ModelBuilder and the entity's name, and looks the entity up again on each call. Properties
 * must be declared before a key or an index names them. Calls that open a part for further
 * settings return a sub-builder, which finds its target by name or by position in the entity's
 * list.
 */
#include "server-model/modeling/NamedEntityTypeBuilder.h"

#include <utility>

#include "server-model/modeling/ModelBuilder.h"
#include "server-model/modeling/ModelError.h"

namespace Velmora::ServerModel::Modeling {

NamedEntityTypeBuilder::NamedEntityTypeBuilder(ModelBuilder& builder, std::string entity)
    : builder_(builder), entity_(std::move(entity)) {}

EntityType& NamedEntityTypeBuilder::Entity() {
    return builder_.Metadata().GetEntity(entity_);
}

NamedEntityTypeBuilder& NamedEntityTypeBuilder::ToTable(std::string_view table) {
    Entity().TableName = table;
    return *this;
}

NamedEntityTypeBuilder& NamedEntityTypeBuilder::HasEntitySetName(std::string_view name) {
    Entity().EntitySetName = std::string(name);
    return *this;
}

KeyBuilder NamedEntityTypeBuilder::HasKey(const std::vector<std::string>& properties) {
    auto& entity = Entity();
    if (properties.empty()) throw ModelError("entity " + entity_ + ": a key needs a property");
    // Unlike HasIndex, this changes the properties: a text property is nullable by its traits
    // until it becomes part of a key.
    for (const auto& name : properties) entity.GetProperty(name).IsNullable = false;
    entity.PrimaryKey = Key{properties, std::nullopt};
    return KeyBuilder(builder_, entity_);
}

IndexBuilder NamedEntityTypeBuilder::HasIndex(const std::vector<std::string>& properties) {
    auto& entity = Entity();
    if (properties.empty()) throw ModelError("entity " + entity_ + ": an index needs a column");
    // The result is dropped; the lookup is there to reject a name that the entity does not
    // declare.
    for (const auto& name : properties) entity.GetProperty(name);
    Index index;
    index.Properties = properties;
    entity.Indexes.push_back(std::move(index));
    // The position is that of the index just appended, so the first one gets 0. It stays right
    // only while indexes are appended and not removed or reordered.
    return IndexBuilder(builder_, entity_, entity.Indexes.size() - 1);
}

PropertyBuilder NamedEntityTypeBuilder::Property(std::string_view name) {
    Entity().GetProperty(name);
    return PropertyBuilder(builder_, entity_, std::string(name));
}

PropertyBuilder NamedEntityTypeBuilder::Property(std::string_view name, ValueKind kind,
                                                 bool nullable) {
    auto& entity = Entity();
    // Declaring a property again with the same kind reopens it. The `nullable` argument is then
    // ignored, so an earlier IsRequired survives.
    if (const auto* existing = entity.FindProperty(name)) {
        if (existing->Kind != kind) {
            throw ModelError("entity " + entity_ + ": property " + std::string(name) +
                             " already has another type");
        }
    } else {
        // The qualified name is needed because plain Property means the member functions inside
        // this class.
        Modeling::Property property;
        property.Name = name;
        property.ColumnName = name;
        property.Kind = kind;
        property.IsNullable = nullable;
        entity.Properties.push_back(std::move(property));
    }
    return PropertyBuilder(builder_, entity_, std::string(name));
}

RelationshipBuilder NamedEntityTypeBuilder::HasOne(std::string_view principal,
                                                   std::optional<std::string_view> navigation) {
    auto& entity = Entity();
    ForeignKey foreignKey;
    foreignKey.PrincipalEntity = principal;
    if (navigation) {
        const auto* found = entity.FindNavigation(*navigation);
        // The navigation must be a single reference that points at `principal`; a collection of
        // the same entity is refused.
        if (!found || found->IsCollection || found->TargetEntity != principal) {
            throw ModelError("entity " + entity_ + " has no reference navigation " +
                             std::string(*navigation) + " to " + std::string(principal));
        }
        foreignKey.DependentNavigation = std::string(*navigation);
    }
    entity.ForeignKeys.push_back(std::move(foreignKey));
    return RelationshipBuilder(builder_, entity_, entity.ForeignKeys.size() - 1);
}

}  // namespace Velmora::ServerModel::Modeling
