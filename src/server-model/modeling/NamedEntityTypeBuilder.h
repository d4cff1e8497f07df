#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server-model/modeling/IndexBuilder.h"
#include "server-model/modeling/KeyBuilder.h"
#include "server-model/modeling/PropertyBuilder.h"
#include "server-model/modeling/PropertyTypeTraits.h"
#include "server-model/modeling/RelationshipBuilder.h"
#include "server-model/modeling/ValueKind.h"

namespace Velmora::ServerModel::Modeling {

class ModelBuilder;
struct EntityType;

// Configures one entity type addressed by name: the form used for models written out whole,
// property by property, and underneath the typed EntityTypeBuilder<T>.
class NamedEntityTypeBuilder {
public:
    NamedEntityTypeBuilder(ModelBuilder& builder, std::string entity);

    NamedEntityTypeBuilder& ToTable(std::string_view table);
    NamedEntityTypeBuilder& HasEntitySetName(std::string_view name);

    // Replaces the primary key; key properties never take null.
    KeyBuilder HasKey(const std::vector<std::string>& properties);
    IndexBuilder HasIndex(const std::vector<std::string>& properties);

    // An existing property (throws ModelError when there is none).
    PropertyBuilder Property(std::string_view name);
    // The property, added at the end when it is new. Value types take null only when `nullable`.
    PropertyBuilder Property(std::string_view name, ValueKind kind, bool nullable);
    // The same with kind and nullability taken from a C++ type: Property<std::optional<DateTime>>.
    template <class TValue>
    PropertyBuilder Property(std::string_view name) {
        using Traits = PropertyTypeTraits<TValue>;
        static_assert(Traits::IsScalar, "not a property value type");
        return Property(name, Traits::Kind, Traits::IsNullable);
    }

    // A relationship to `principal`, told from this (dependent) entity.
    RelationshipBuilder HasOne(std::string_view principal,
                               std::optional<std::string_view> navigation = std::nullopt);

    const std::string& Name() const { return entity_; }
    ModelBuilder& Builder() { return builder_; }

private:
    EntityType& Entity();

    ModelBuilder& builder_;
    std::string entity_;
};

}  // namespace Velmora::ServerModel::Modeling
